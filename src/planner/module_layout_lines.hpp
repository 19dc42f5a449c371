#pragma once
// What the module layer of the planner map strokes: the cell lines of every
// module whose screen box overlaps the canvas, under the current camera.
#include <array>
#include <vector>

#include "geodata/web_mercator.hpp"
#include "planner/module_cell_lines.hpp"

namespace vantero {

// Corners in the order of the layout result's latlngs (corner 1 to 2 is the
// first edge); landscape when the long side runs along the first edge.
struct ModuleLayoutItem {
    std::array<GeoPoint, 4> corners;
    bool landscape = false;
};

// Appends the lines of every item in list order; a module whose bounding box
// does not overlap [0, widthPx] × [0, heightPx] (touching is not
// overlapping) adds none.
void appendModuleLayoutLines(const MapCamera& camera, const std::vector<ModuleLayoutItem>& items, double widthPx,
                             double heightPx, std::vector<CellLine>& out);

}  // namespace vantero
