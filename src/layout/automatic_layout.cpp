/*
 * Searches for the module grid that puts the most modules on one roof plane. For each orientation
 * it collects candidate offsets per axis, fills the roof row by row for every pair of offsets, and
 * keeps a result only when it beats the best so far. A unit is kept if its outline, widened by the
 * margin, stays inside the roof and, widened by the clearance, touches no obstacle. Layout version
 * 3 adds a second pass in which each row picks its own column offset.
 */
#include "layout/automatic_layout.hpp"

#include <algorithm>
#include <cmath>

#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {

constexpr double kMinimumClearance = 0.05;
constexpr double kEdgeNudge = 1e-4;
constexpr double kSameOffset = 1e-5;
constexpr double kFitSlack = 1e-9;
constexpr int kEvenOffsets = 6;
constexpr std::size_t kAlignedObstacles = 8;
constexpr double kLargeAreaUnits = 2000.0;
constexpr std::size_t kOffsetsOnLargeAreas = 8;
constexpr std::size_t kOffsetsOtherwise = 14;
constexpr std::size_t kRowOffsets = 32;

// std::fmod keeps the sign of x, so negative remainders are shifted up by m: x = -0.3 with m = 1
// gives 0.7. The divisor has to be positive.
double positiveModulo(double x, double m) {
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// Earlier values win over near duplicates and the order is kept, which matters because
// gridPhaseCandidates cuts the list from the end.
void appendDistinct(std::vector<double>& offsets, double value) {
    for (const double o : offsets) {
        if (std::fabs(o - value) <= kSameOffset) return;
    }
    offsets.push_back(value);
}

// Rectangle corners held in a reused list, for the shared polygon predicates.
struct CornerBuffer {
    std::vector<Point2> points = std::vector<Point2>(4);
    void set(const std::array<Point2, 4>& corners) { std::copy(corners.begin(), corners.end(), points.begin()); }
};

// All three tests are needed: the corner tests find one shape lying inside the other, where no
// edges cross, and the edge test finds two bars crossing like a plus, where no corner lies inside.
bool touches(const PlaneObstacle& obstacle, CornerBuffer& widened) {
    for (const Point2& c : widened.points) {
        if (pointInPolygon(c, obstacle.polygon)) return true;
    }
    for (const Point2& p : obstacle.polygon) {
        if (pointInPolygon(p, widened.points)) return true;
    }
    return edgesCross(widened.points, obstacle.polygon);
}

// Column offsets aligned with where the row's margin lines meet the roof
// outline, after the grid offsets.
std::vector<double> rowOffsets(const RoofLayoutSetup& setup, const OrientationMeasures& m,
                               const std::vector<double>& gridOffsets, double v) {
    std::vector<double> offsets = gridOffsets;
    auto add = [&offsets](double value) {
        if (std::find(offsets.begin(), offsets.end(), value) == offsets.end()) offsets.push_back(value);
    };
    const std::size_t n = setup.plane.size();
    // These are the lower and upper edges of the row after widening by the margin, the heights at
    // which a slanted outline first limits a unit.
    for (const double line : {v - setup.margin, v + m.unitDepth + setup.margin}) {
        for (std::size_t k = 0; k < n; ++k) {
            const Point2& a = setup.plane[k];
            const Point2& b = setup.plane[(k + 1) % n];
            // An edge parallel to the row has no single crossing point, and the division below
            // would be by almost zero.
            if (std::fabs(b.y - a.y) < 1e-9) continue;
            if (line < std::min(a.y, b.y) || line > std::max(a.y, b.y)) continue;
            const double x = a.x + (b.x - a.x) * (line - a.y) / (b.y - a.y);
            // Starts a unit one margin to the right of the crossing. With x = 2, margin 0.5, minU
            // 0 and pitch 1.1 the offset is 2.5001 mod 1.1 = 0.3001, so the third unit starts at
            // 2.5001. The nudge keeps its widened edge just off the outline.
            add(positiveModulo(x + setup.margin + kEdgeNudge - setup.box.minU, m.columnPitch));
            // The mirrored case: some unit of the row ends one margin to the left of the crossing.
            add(positiveModulo(x - setup.margin - m.unitWidth - kEdgeNudge - setup.box.minU, m.columnPitch));
        }
    }
    return offsets;
}

}  // namespace

std::vector<double> gridPhaseCandidates(const RoofLayoutSetup& setup, const OrientationMeasures& m,
                                        double layoutVersion, double min, double max, double size, double pitch,
                                        PlaneAxis axis) {
    std::vector<double> offsets;
    for (int j = 0; j < kEvenOffsets; ++j) offsets.push_back(j * pitch / kEvenOffsets);
    if (layoutVersion >= 2) {
        const double margin = setup.margin;
        appendDistinct(offsets, positiveModulo(margin + kEdgeNudge, pitch));
        // Lets the last unit end one margin before max. For a span of 10, margin 0.5, size 1 and
        // pitch 1.2 this is 8.4999 mod 1.2 = 0.0999; the eighth unit then covers 8.4999 to 9.4999.
        appendDistinct(offsets, positiveModulo((max - min) - margin - size - kEdgeNudge, pitch));
        const std::size_t aligned = std::min(setup.obstacles.size(), kAlignedObstacles);
        for (std::size_t i = 0; i < aligned; ++i) {
            const PlaneObstacle& o = setup.obstacles[i];
            const double cl = std::max(o.storedClearance, kMinimumClearance);
            const double lo = axis == PlaneAxis::u ? o.box.minU : o.box.minV;
            const double hi = axis == PlaneAxis::u ? o.box.maxU : o.box.maxV;
            // The first offset starts a unit just past the obstacle's box, the second ends one
            // just before it, both with the clearance unitFits will demand.
            appendDistinct(offsets, positiveModulo(hi - min + cl + kEdgeNudge, pitch));
            appendDistinct(offsets, positiveModulo(lo - min - size - cl - kEdgeNudge, pitch));
        }
    }
    // Estimates how many grid cells the bounding box holds, since the search cost grows with that
    // number times the offsets tried.
    const double units = (setup.box.maxU - setup.box.minU) * (setup.box.maxV - setup.box.minV) /
                         (m.columnPitch * m.rowPitch);
    const std::size_t keep = units > kLargeAreaUnits ? kOffsetsOnLargeAreas : kOffsetsOtherwise;
    // The cut drops the latest entries, so the order above is a priority: even offsets, then
    // margin, then obstacles. Without duplicates, 14 entries hold six even ones, two for the
    // margin and the pairs of three obstacles.
    if (offsets.size() > keep) offsets.resize(keep);
    return offsets;
}

bool unitFits(const RoofLayoutSetup& setup, const OrientationMeasures& m, double u, double v) {
    // Reused to spare an allocation per call in the innermost loop; it is overwritten before each
    // use, so nothing carries over between calls.
    thread_local CornerBuffer buffer;
    const PlaneRect unit{u, v, m.unitWidth, m.unitDepth};
    buffer.set(expandedRectangle(unit, setup.margin));
    for (const Point2& c : buffer.points) {
        if (!pointInPolygon(c, setup.plane)) return false;
    }
    // On a roof with a notch all four corners can lie inside while an edge of the unit still runs
    // across the notch.
    if (edgesCross(buffer.points, setup.plane)) return false;
    for (const PlaneObstacle& o : setup.obstacles) {
        const double cl = std::max(o.storedClearance, kMinimumClearance);
        // Cheap box comparison first; the polygon tests run only for obstacles within reach of the
        // unit.
        if (o.box.minU > u + unit.width + cl || o.box.maxU < u - cl || o.box.minV > v + unit.depth + cl ||
            o.box.maxV < v - cl) {
            continue;
        }
        buffer.set(expandedRectangle(unit, cl));
        if (touches(o, buffer)) return false;
    }
    return true;
}

void placeRow(const RoofLayoutSetup& setup, const OrientationMeasures& m, double v, double offset,
              std::vector<PlaneRect>& out) {
    // The slack keeps a last unit whose end exceeds maxU by rounding alone. The column pitch must
    // be positive or the loop would not end; automaticLayout checks that beforehand.
    for (double u = setup.box.minU + offset; u + m.unitWidth <= setup.box.maxU + kFitSlack; u += m.columnPitch) {
        if (!unitFits(setup, m, u, v)) continue;
        if (setup.hasTable) {
            m.table.appendModulePositions(u, v, out);
        } else if (setup.eastWest) {
            out.push_back({u, v, m.moduleWidth, m.moduleDepth});
            // An east/west unit is a pair: the second module lies behind the first across the gap,
            // and both are added or neither is.
            out.push_back({u, v + m.moduleDepth + setup.gap, m.moduleWidth, m.moduleDepth});
        } else {
            out.push_back({u, v, m.moduleWidth, m.moduleDepth});
        }
    }
}

LayoutChoice automaticLayout(const RoofLayoutSetup& setup, const Json& roof, const Json& planner) {
    LayoutChoice best;
    const Json& asked = jsonAt(planner, "orientation");
    std::vector<std::string> orientations;
    if (textIs(asked, "portrait") || textIs(asked, "landscape")) {
        orientations.push_back(asked.get<std::string>());
    } else {
        orientations = {"portrait", "landscape"};
    }
    const Json& versionValue = jsonAt(planner, "layoutVersion");
    const double layoutVersion = readNumber(versionValue);
    const bool rowWise = numberIs(versionValue, 3);
    const PlaneBox& box = setup.box;

    std::vector<PlaneRect> candidate;
    std::vector<PlaneRect> rowModules;
    std::vector<PlaneRect> bestRow;
    for (const std::string& o : orientations) {
        const OrientationMeasures m(setup, roof, planner, o);
        // Only an unchecked planner gets here without a positive pitch.
        if (!(m.columnPitch > 0.0 && m.rowPitch > 0.0 && m.unitWidth > 0.0 && m.unitDepth > 0.0)) continue;
        const std::vector<double> offsetsU =
            gridPhaseCandidates(setup, m, layoutVersion, box.minU, box.maxU, m.unitWidth, m.columnPitch, PlaneAxis::u);
        const std::vector<double> offsetsV =
            gridPhaseCandidates(setup, m, layoutVersion, box.minV, box.maxV, m.unitDepth, m.rowPitch, PlaneAxis::v);
        auto offer = [&best, &candidate, &m]() {
            // Strictly more modules are required, so ties stay with the earlier candidate. The
            // swap leaves the old best in candidate, which is cleared before it is filled again.
            if (candidate.size() <= best.modules.size()) return;
            best.modules.swap(candidate);
            best.orientation = m.orientation;
            best.rowGap = m.rowGap;
        };
        for (const double pu : offsetsU) {
            for (const double pv : offsetsV) {
                candidate.clear();
                for (double v = box.minV + pv; v + m.unitDepth <= box.maxV + kFitSlack; v += m.rowPitch) {
                    placeRow(setup, m, v, pu, candidate);
                }
                offer();
            }
        }
        if (!rowWise) continue;
        for (const double pv : offsetsV) {
            candidate.clear();
            for (double v = box.minV + pv; v + m.unitDepth <= box.maxV + kFitSlack; v += m.rowPitch) {
                // The grid offsets come first in this list and number at most 14, so the limit of
                // 32 never cuts them. Each row therefore holds at least as many modules as in any
                // shared grid with the same pv.
                const std::vector<double> offsets = rowOffsets(setup, m, offsetsU, v);
                const std::size_t tried = std::min(offsets.size(), kRowOffsets);
                bestRow.clear();
                bool first = true;
                for (std::size_t k = 0; k < tried; ++k) {
                    rowModules.clear();
                    placeRow(setup, m, v, offsets[k], rowModules);
                    if (first || rowModules.size() > bestRow.size()) {
                        bestRow.swap(rowModules);
                        first = false;
                    }
                }
                candidate.insert(candidate.end(), bestRow.begin(), bestRow.end());
            }
            offer();
        }
    }
    return best;
}

}  // namespace vantero
