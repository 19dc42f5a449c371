/*
 * Places the lines of the cell grid on a module drawn as any quadrilateral. tickStep thins the
 * grid out to suit the edge length, and quadPointAt maps the remaining fractions into the four
 * corners, so the lines follow a skewed or foreshortened module.
 */
#include "planner/module_cell_lines.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

namespace {

constexpr double kMinLineGapPx = 2.5;
constexpr double kMinModuleEdgePx = 12.0;
constexpr int kSteps[] = {1, 2, 3, 6, 9, 18};

int tickStep(int cells, double lengthPx) {
    for (const int step : kSteps) {
        // For 18 cells on 30 px, step 1 leaves 1.67 px and fails, step 2 leaves 3.33 px and is
        // taken. The divisibility test keeps the spacing even up to the far edge.
        if (cells % step == 0 && lengthPx * step / cells >= kMinLineGapPx) return step;
    }
    // A step as large as the count makes the callers' loops end before their first line.
    return cells;
}

}  // namespace

// Corners must run around the outline, since v = 1 goes from c[3] to c[2]. With u = v = 0.5 the
// result is the mean of all four.
Point2 quadPointAt(std::span<const Point2> c, double u, double v) {
    const double x = (1 - v) * ((1 - u) * c[0].x + u * c[1].x) + v * ((1 - u) * c[3].x + u * c[2].x);
    const double y = (1 - v) * ((1 - u) * c[0].y + u * c[1].y) + v * ((1 - u) * c[3].y + u * c[2].y);
    return {x, y};
}

double quadCornerDistance(std::span<const Point2> corners, int i, int k) {
    return std::hypot(corners[k].x - corners[i].x, corners[k].y - corners[i].y);
}

std::vector<double> cellTickFractions(int cells, double lengthPx) {
    std::vector<double> out;
    if (cells <= 0) return out;
    const int step = tickStep(cells, lengthPx);
    for (int f = step; f < cells; f += step) out.push_back(static_cast<double>(f) / cells);
    return out;
}

void appendModuleCellGridLines(std::span<const Point2> p, bool landscape, std::vector<CellLine>& out) {
    if (p.size() != 4) return;
    // The shorter of two opposite edges counts, so lines keep their distance at the narrow end
    // too.
    const double dU = std::min(quadCornerDistance(p, 0, 1), quadCornerDistance(p, 3, 2));
    const double dV = std::min(quadCornerDistance(p, 0, 3), quadCornerDistance(p, 1, 2));
    if (dU < kMinModuleEdgePx || dV < kMinModuleEdgePx) return;
    // About 1.5 px in from each edge, never less than 1.8 % of the edge.
    const double gU = std::max(1.5 / dU, 0.018);
    // At 60 px this gives 0.025; from about 83 px on, the 0.018 applies.
    const double gV = std::max(1.5 / dV, 0.018);
    const int nU = landscape ? 18 : 6;
    const int nV = landscape ? 6 : 18;
    auto emit = [&](const Point2& a, const Point2& b) { out.push_back(CellLine{a.x, a.y, b.x, b.y}); };
    const int stepU = tickStep(nU, dU);
    for (int f = stepU; f < nU; f += stepU) {
        // Squeezes the fraction into the inset area, which leaves the middle at 0.5 whatever the
        // inset.
        const double u = static_cast<double>(f) / nU * (1 - 2 * gU) + gU;
        emit(quadPointAt(p, u, gV), quadPointAt(p, u, 1 - gV));
    }
    const int stepV = tickStep(nV, dV);
    for (int f = stepV; f < nV; f += stepV) {
        const double v = static_cast<double>(f) / nV * (1 - 2 * gV) + gV;
        emit(quadPointAt(p, gU, v), quadPointAt(p, 1 - gU, v));
    }
}

std::vector<CellLine> moduleCellGridLines(std::span<const Point2> corners, bool landscape) {
    std::vector<CellLine> out;
    appendModuleCellGridLines(corners, landscape, out);
    return out;
}

}  // namespace vantero
