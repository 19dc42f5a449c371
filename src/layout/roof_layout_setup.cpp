/*
 * Derives the numbers that both layout paths work with. prepareRoofLayout brings the roof and its
 * obstacles into one plane frame and refuses oversized areas; OrientationMeasures then turns that
 * setup and the module spec into unit sizes and pitches for one orientation. The setup must
 * therefore be complete before any measures are built from it.
 */
#include "layout/roof_layout_setup.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantero {

namespace {
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kMaximumModuleSquares = 100000.0;
constexpr double kEastWestRowGap = 0.4;
constexpr double kRowShadowSunHeight = 18.0;
}  // namespace

PlaneBox boxOfPoints(const std::vector<Point2>& points) {
    PlaneBox box;
    if (points.empty()) return box;
    // Starting from the first point matters: a box grown from zero would always reach to the
    // origin. No points give the zero box.
    box.minU = box.maxU = points[0].x;
    box.minV = box.maxV = points[0].y;
    for (const Point2& p : points) {
        box.minU = std::min(box.minU, p.x);
        box.maxU = std::max(box.maxU, p.x);
        box.minV = std::min(box.minV, p.y);
        box.maxV = std::max(box.maxV, p.y);
    }
    return box;
}

RoofLayoutSetup prepareRoofLayout(const Json& roof, const Json& planner) {
    RoofLayoutSetup setup;
    setup.projection = roofProjection(roof);
    setup.frame = roofPlaneFrame(roof);
    setup.plane = polygonInRoofPlane(setup.frame, setup.projection, jsonAt(roof, "polygon"));
    setup.box = boxOfPoints(setup.plane);
    for (const RoofObstacleRef& ref : roofObstacleRefs(roof, planner)) {
        PlaneObstacle obstacle;
        // Obstacles use the roof's own frame and projection, so their coordinates compare directly
        // with the roof plane.
        obstacle.polygon = polygonInRoofPlane(setup.frame, setup.projection, *ref.polygon);
        obstacle.box = boxOfPoints(obstacle.polygon);
        obstacle.storedClearance = ref.clearanceM;
        setup.obstacles.push_back(std::move(obstacle));
    }
    setup.margin = readNumber(jsonAt(planner, "margin"));
    setup.gap = readNumber(jsonAt(planner, "gap"));
    setup.tilt = readNumber(jsonAt(roof, "tilt"));
    setup.flatLying = isFlatLyingMounting(roof);
    setup.eastWest = isEastWestMounting(roof);
    setup.hasTable = isPresent(roof, "table");

    const Json& spec = jsonAt(planner, "spec");
    const double side = std::min(readNumber(jsonAt(spec, "w")), readNumber(jsonAt(spec, "h")));
    // Counts the bounding box, not the outline, so a slanted or L-shaped roof is judged larger
    // than it is. A box of 50 m by 40 m with a 1 m module side makes 2000 squares.
    const double squares = (setup.box.maxU - setup.box.minU) * (setup.box.maxV - setup.box.minV) / (side * side);
    requireCondition(squares <= kMaximumModuleSquares, kAreaTooLarge);
    return setup;
}

double defaultRowGap(const RoofLayoutSetup& setup, const Json& roof, double moduleLength) {
    const Json& stored = jsonAt(roof, "rowGap");
    // A stored number wins even for east-west pairs, and a stored 0 is used as it stands; a value
    // of another type falls through to the defaults.
    if (stored.is_number()) return readNumber(stored);
    if (setup.eastWest) return kEastWestRowGap;
    // Height of the raised module edge over the tangent of the sun height: 1.7 m at 10° rises
    // 0.295 m and needs about 0.91 m.
    return moduleLength * std::sin(setup.tilt * kDegree) / std::tan(kRowShadowSunHeight * kDegree);
}

OrientationMeasures::OrientationMeasures(const RoofLayoutSetup& setup, const Json& roof, const Json& planner,
                                         const std::string& o)
    : orientation(o), table(roof, planner, o) {
    const Json& spec = jsonAt(planner, "spec");
    // Any text other than portrait swaps width and length.
    const bool portrait = o == "portrait";
    moduleWidth = readNumber(jsonAt(spec, portrait ? "w" : "h"));
    moduleLength = readNumber(jsonAt(spec, portrait ? "h" : "w"));
    // The frame of a flat-lying roof measures plan lengths, so the tilted module is shortened to
    // match: 1.7 m at 10° covers about 1.674 m.
    moduleDepth = setup.flatLying ? moduleLength * std::cos(setup.tilt * kDegree) : moduleLength;
    unitWidth = setup.hasTable ? table.tableWidth : moduleWidth;
    // Without a table, an east-west unit is two modules deep with one gap between them.
    unitDepth = setup.hasTable ? table.tableDepth : (setup.eastWest ? 2 * moduleDepth + setup.gap : moduleDepth);
    rowGap = setup.flatLying ? defaultRowGap(setup, roof, moduleLength) : setup.gap;
    // Pitches run from the start of one unit to the start of the next, so the gaps and unit sizes
    // above must be set first.
    columnPitch = (setup.hasTable ? table.tableSideGap : setup.gap) + unitWidth;
    rowPitch = rowGap + unitDepth;
}

// Corners stay square, so they lie d times the root of 2 from the original ones; a negative d
// shrinks the rectangle.
std::array<Point2, 4> expandedRectangle(const PlaneRect& r, double d) {
    return {Point2{r.u - d, r.v - d}, Point2{r.u + r.width + d, r.v - d}, Point2{r.u + r.width + d, r.v + r.depth + d},
            Point2{r.u - d, r.v + r.depth + d}};
}

}  // namespace vantero
