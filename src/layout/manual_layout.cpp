/*
 * Checks a roof's stored module rectangles against its present geometry and hands them back
 * unchanged as a LayoutChoice. The checks run in a fixed order and the first broken one throws:
 * stamp, orientation, whole units, then the size or table pattern of the modules. Modules are next
 * merged into footprints, one per table, east-west pair or single module. Each footprint is then
 * tested against the roof edge, the obstacles and the footprints before it, so gaps inside a table
 * or pair are not measured as spacing.
 */
#include "layout/manual_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "layout/layout_stamp.hpp"
#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {

// Slack in metres for comparing stored positions with recomputed ones, so that rounding does not
// refuse a layout that fits.
constexpr double kTolerance = 0.002;
constexpr double kMinimumClearance = 0.048;  // 0.05 m less the tolerance

const char* const kStale = "Manuelle Modulbelegung passt nicht mehr zur Geometrie. Automatisches Raster neu aufbauen.";
const char* const kMixed = "Gemischte Modulformate sind nur dachparallel auf geneigten Dachflächen unterstützt.";
const char* const kIncomplete = "Die Belegung benötigt vollständige Modultische bzw. Modulpaare.";
const char* const kTableBroken = "Modultische müssen vollständig und in ihrer Tischgeometrie zusammenbleiben.";
const char* const kSize = "Manuelle Modulmaße passen nicht zum gewählten Modul.";
const char* const kPairBroken = "Ost/West-Paare müssen zusammenbleiben.";
const char* const kEdge = "Module überschreiten Dachrand oder Randabstand.";
const char* const kObstacle = "Module berühren ein Hindernis oder eine Sperrfläche.";
const char* const kSpacing = "Module überlappen oder unterschreiten den Modul-/Reihenabstand.";

bool near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

// Missing entries of a module read 0. A value that is no array gives an empty list, which passes
// the later checks because 0 is a multiple of each unit and there are no footprints.
std::vector<PlaneRect> readModules(const Json& modules) {
    std::vector<PlaneRect> out;
    if (!modules.is_array()) return out;
    out.reserve(modules.size());
    for (const Json& m : modules) {
        auto at = [&m](std::size_t i) { return m.is_array() && m.size() > i ? readNumber(m[i]) : 0.0; };
        out.push_back({at(0), at(1), at(2), at(3)});
    }
    return out;
}

// Corners inside are not enough on a concave plane: a notch can cut between two corners, which the
// edge test catches.
bool insidePlane(const std::vector<Point2>& corners, const std::vector<Point2>& plane) {
    for (const Point2& c : corners) {
        if (!pointInPolygon(c, plane)) return false;
    }
    return !edgesCross(corners, plane);
}

bool touchesObstacle(const PlaneRect& footprint, const PlaneObstacle& obstacle) {
    // A stored clearance of 0.30 gives 0.298 here; one of 0 still gives 0.048.
    const double d = std::max(obstacle.storedClearance - kTolerance, kMinimumClearance);
    // Boxes apart: no corner, vertex or crossing can meet.
    if (obstacle.box.minU > footprint.u + footprint.width + d || obstacle.box.maxU < footprint.u - d ||
        obstacle.box.minV > footprint.v + footprint.depth + d || obstacle.box.maxV < footprint.v - d) {
        return false;
    }
    const auto widenedCorners = expandedRectangle(footprint, d);
    const std::vector<Point2> widened(widenedCorners.begin(), widenedCorners.end());
    // Three cases make contact: a widened corner inside the obstacle, an obstacle vertex inside
    // the widened rectangle, or crossing edges alone, as when a long narrow obstacle passes right
    // through.
    for (const Point2& c : widened) {
        if (pointInPolygon(c, obstacle.polygon)) return true;
    }
    for (const Point2& p : obstacle.polygon) {
        if (pointInPolygon(p, widened)) return true;
    }
    return edgesCross(widened, obstacle.polygon);
}

bool tooClose(const PlaneRect& a, const PlaneRect& b, double sideGap, double rowGap) {
    // Distance between the facing sides along u, negative when the two overlap there. With a at u
    // 0, width 1, and b at u 1.02 it is 0.02. One axis with enough distance clears the pair, so it
    // is too close only when both fall short.
    const double side = std::max(a.u - b.u - b.width, b.u - a.u - a.width);
    const double row = std::max(a.v - b.v - b.depth, b.v - a.v - a.depth);
    return !(side >= sideGap - kTolerance || row >= rowGap - kTolerance);
}

// Earlier footprints by grid cell, so each footprint meets only its
// neighbours: a pair too close lies within one cell on both axes.
class SpacingIndex {
public:
    SpacingIndex(const std::vector<PlaneRect>& footprints, double sideGap, double rowGap)
        : footprints_(footprints), sideGap_(sideGap), rowGap_(rowGap) {
        double maxWidth = 0.0, maxDepth = 0.0;
        for (const PlaneRect& f : footprints) {
            maxWidth = std::max(maxWidth, f.width);
            maxDepth = std::max(maxDepth, f.depth);
        }
        // A cell is at least as large as the largest footprint plus its gap, so the origins of a
        // pair too close differ by less than one cell. The factor keeps rounding from breaking
        // that, and the floor of 0.01 keeps cellOf from dividing by zero. Width 1.70 with gap 0.02
        // gives 1.72172.
        cellU_ = std::max(maxWidth + std::max(sideGap, 0.0), 0.01) * 1.001;
        cellV_ = std::max(maxDepth + std::max(rowGap, 0.0), 0.01) * 1.001;
    }

    // True when footprint i is too close to an earlier one; then enters it.
    bool conflictsThenAdd(std::size_t i) {
        const PlaneRect& f = footprints_[i];
        const std::int64_t cu = cellOf(f.u, cellU_);
        const std::int64_t cv = cellOf(f.v, cellV_);
        for (std::int64_t du = -1; du <= 1; ++du) {
            for (std::int64_t dv = -1; dv <= 1; ++dv) {
                const auto it = cells_.find(key(cu + du, cv + dv));
                if (it == cells_.end()) continue;
                for (const std::size_t j : it->second) {
                    // Returns before footprint i is entered; the caller ends the whole check on a
                    // conflict.
                    if (tooClose(f, footprints_[j], sideGap_, rowGap_)) return true;
                }
            }
        }
        cells_[key(cu, cv)].push_back(i);
        return false;
    }

private:
    static std::int64_t cellOf(double x, double size) { return static_cast<std::int64_t>(std::floor(x / size)); }
    // Two distant cells may share a key. That only adds comparisons, since tooClose decides on the
    // real rectangles.
    static std::int64_t key(std::int64_t a, std::int64_t b) { return a * 4000003 + b; }

    // Held by reference: the vector must outlive the index and keep the sizes the cells were
    // derived from.
    const std::vector<PlaneRect>& footprints_;
    double sideGap_;
    double rowGap_;
    double cellU_ = 1.0;
    double cellV_ = 1.0;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
};

}  // namespace

LayoutChoice checkManualLayout(const RoofLayoutSetup& setup, const Json& roof, const Json& planner) {
    const Json& manual = jsonAt(roof, "manualLayout");
    // Comes first because stored positions mean nothing once the geometry or settings behind the
    // stamp have changed.
    requireCondition(textIs(jsonAt(manual, "stamp"), computeLayoutStamp(roof, planner)), kStale);
    const Json& orientationValue = jsonAt(manual, "orientation");
    const std::string orientation = orientationValue.is_string() ? orientationValue.get<std::string>() : "";
    const bool mixed = orientation == "mixed";
    requireCondition(!mixed || (!setup.flatLying && !setup.hasTable), kMixed);

    const std::vector<PlaneRect> modules = readModules(jsonAt(manual, "modules"));
    const int unit = modulesPerLayoutUnit(roof);
    // The grouping below relies on whole units: with a unit of 2, seven modules are refused.
    requireCondition(unit > 0 && modules.size() % static_cast<std::size_t>(unit) == 0, kIncomplete);

    const Json& spec = jsonAt(planner, "spec");
    const bool portrait = orientation == "portrait";
    // Any orientation other than portrait, mixed included, takes h across and w along; mixed
    // layouts also accept the swapped size further down.
    const double width = readNumber(jsonAt(spec, portrait ? "w" : "h"));
    const double length = readNumber(jsonAt(spec, portrait ? "h" : "w"));
    // A tilted module covers only its projection on the plane: 1.70 m at 15° gives 1.70 · 0.9659 =
    // 1.642 m.
    const double depth = setup.flatLying ? length * std::cos(setup.tilt * 0.017453292519943295) : length;
    const double rowGap = setup.flatLying ? defaultRowGap(setup, roof, length) : setup.gap;
    const TableGeometry table(roof, planner, orientation);
    const double sideGap = setup.hasTable ? table.tableSideGap : setup.gap;
    const double g = setup.gap;

    std::vector<PlaneRect> footprints;
    if (setup.hasTable) {
        const std::size_t perTable = static_cast<std::size_t>(std::max(table.modulesPerTable, 1));
        std::vector<PlaneRect> expected;
        for (std::size_t i = 0; i < modules.size(); i += perTable) {
            expected.clear();
            // The first module of each group anchors the table, and the positions of the others
            // are generated from it. Stored order therefore matters: a shifted or reordered member
            // no longer matches its expected rectangle.
            table.appendModulePositions(modules[i].u, modules[i].v, expected);
            for (std::size_t k = 0; k < perTable && i + k < modules.size(); ++k) {
                const PlaneRect& a = modules[i + k];
                const PlaneRect& e = expected[k];
                requireCondition(near(a.u, e.u) && near(a.v, e.v) && near(a.width, e.width) && near(a.depth, e.depth),
                                 kTableBroken);
            }
            footprints.push_back({modules[i].u, modules[i].v, table.tableWidth, table.tableDepth});
        }
    } else {
        for (std::size_t i = 0; i < modules.size(); ++i) {
            const PlaneRect& a = modules[i];
            const bool sized = (near(a.width, width) && near(a.depth, depth)) ||
                               (mixed && near(a.width, depth) && near(a.depth, width));
            requireCondition(sized, kSize);
            // Odd entries are the second half of a pair and must sit one depth plus the gap
            // further along v than the entry before. They add no footprint, since the first half
            // already covers both: depth 1.00 and gap 0.02 give 2.02.
            if (setup.eastWest && i % 2 == 1) {
                const PlaneRect& before = modules[i - 1];
                requireCondition(near(a.u, before.u) && near(a.v, before.v + depth + g), kPairBroken);
                continue;
            }
            footprints.push_back({a.u, a.v, a.width, setup.eastWest ? g + 2 * depth : a.depth});
        }
    }

    // A margin of 0.50 is tested as 0.498; a margin below the tolerance is tested as 0.
    const double edgeDistance = std::max(setup.margin - kTolerance, 0.0);
    // Built only after the footprints are complete, because the cell size comes from the largest
    // of them.
    SpacingIndex spacing(footprints, sideGap, rowGap);
    for (std::size_t i = 0; i < footprints.size(); ++i) {
        const PlaneRect& f = footprints[i];
        const auto corners = expandedRectangle(f, edgeDistance);
        requireCondition(insidePlane(std::vector<Point2>(corners.begin(), corners.end()), setup.plane), kEdge);
        for (const PlaneObstacle& obstacle : setup.obstacles) requireCondition(!touchesObstacle(f, obstacle), kObstacle);
        requireCondition(!spacing.conflictsThenAdd(i), kSpacing);
    }

    LayoutChoice choice;
    choice.modules = modules;
    choice.orientation = orientation;
    choice.rowGap = rowGap;
    return choice;
}

}  // namespace vantero
