#pragma once
// The cell grid drawn on a module: 6 × 18 cells, lines kept at least 2.5 px
// apart, none on modules under 12 px. Pure geometry in pixels, shared by
// the planner map, the 3D view and the document plans so a module looks the
// same everywhere.
#include <span>
#include <vector>

#include "planner/geometry_kit.hpp"

namespace vantero {

// One cell line: start (x1, y1) to end (x2, y2), in the corners' pixels.
struct CellLine {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// Bilinear point of a quadrilateral p1 … p4: u along p1→p2, v along p1→p4,
// both 0 to 1.
Point2 quadPointAt(std::span<const Point2> corners, double u, double v);
// Distance in pixels between corners i and k (0-based).
double quadCornerDistance(std::span<const Point2> corners, int i, int k);

// Fractions f / cells in (0, 1) for f = step, 2·step, … below cells, where
// step is the first of 1, 2, 3, 6, 9, 18 that divides cells and keeps lines
// lengthPx · step / cells ≥ 2.5 px apart (else cells: none).
std::vector<double> cellTickFractions(int cells, double lengthPx);

// Cell lines of one module quadrilateral in screen pixels (corner 1 to 2 is
// the first edge); landscape when the long side runs along the first edge.
// Anything but four corners, or an edge under 12 px, gives none. Appends.
void appendModuleCellGridLines(std::span<const Point2> corners, bool landscape, std::vector<CellLine>& out);
std::vector<CellLine> moduleCellGridLines(std::span<const Point2> corners, bool landscape);

}  // namespace vantero
