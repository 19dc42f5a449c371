/*
 * Projects the four corners of each module to screen pixels, takes their bounding box and passes
 * the modules whose box overlaps the canvas to the cell line builder, in list order.
 */
#include "planner/module_layout_lines.hpp"

#include <algorithm>

namespace vantero {

void appendModuleLayoutLines(const MapCamera& camera, const std::vector<ModuleLayoutItem>& items, double widthPx,
                             double heightPx, std::vector<CellLine>& out) {
    std::array<Point2, 4> screen;
    for (const ModuleLayoutItem& item : items) {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (std::size_t i = 0; i < 4; ++i) {
            const ScreenPoint s = camera.geoToScreen(item.corners[i]);
            screen[i] = {s.x, s.y};
            minX = std::min(minX, s.x);
            maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y);
            maxY = std::max(maxY, s.y);
        }
        // A coarse test: a tilted module whose box reaches over a canvas corner is kept, even if
        // its outline misses the canvas.
        if (maxX <= 0.0 || minX >= widthPx || maxY <= 0.0 || minY >= heightPx) continue;
        appendModuleCellGridLines(screen, item.landscape, out);
    }
}

}  // namespace vantero
