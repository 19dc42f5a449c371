/*
 * Checks the plane geometry beneath the layout: projecting latitude and longitude to local metres
 * and back, point and edge tests, and distances. The first tests mostly hand in coordinates with
 * results that can be worked out by hand. The last two pass whole JSON outlines to the overlap and
 * containment checks, whose tolerances are pinned by pairs of cases just below and just above the
 * limit.
 */
#include <gtest/gtest.h>

#include "geo_fixture.hpp"
#include "layout/polygon_geometry.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {
// Counter-clockwise from the lower left corner; one test reverses it to show that direction does
// not matter.
const std::vector<LocalPoint> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}  // namespace

TEST(LocalGeometry, ProjectionRoundTripAndScale) {
    // Latitude 60 makes the scale easy to check: cos 60° is 0.5, so a degree of longitude is
    // 111320 × 0.5 = 55660 m, while a degree of latitude is 110540 m.
    const LocalProjection p = initLocalProjection({60.0, 10.0});
    const LocalPoint origin = projectToLocal(p, parseJson("[60.0, 10.0]"));
    EXPECT_EQ(origin.x, 0.0);
    EXPECT_EQ(origin.y, 0.0);
    const LocalPoint north = projectToLocal(p, parseJson("[61.0, 10.0]"));
    EXPECT_NEAR(north.y, 110540.0, 1e-6);
    const LocalPoint east = projectToLocal(p, parseJson("[60.0, 11.0]"));
    EXPECT_NEAR(east.x, 55660.0, 1e-6);
    const LatLng back = toLatLng(p, projectToLocal(p, parseJson("[60.0123, 9.9876]")));
    EXPECT_NEAR(back.lat, 60.0123, 1e-12);
    EXPECT_NEAR(back.lng, 9.9876, 1e-12);
    // A point entry that is no number reads 0.
    EXPECT_EQ(readLatLng(parseJson("[\"51\", 7]")).lat, 0.0);
}

TEST(LocalGeometry, LocalPolygonStartsAtTheOrigin) {
    const auto local = toLocalPolygon(parseJson("[[51.2, 7.3], [51.2, 7.31], [51.21, 7.31]]"));
    ASSERT_EQ(local.size(), 3u);
    // Exact comparison works because the first vertex itself is the projection origin. An outline
    // that is no list gives an empty result instead of an error.
    EXPECT_EQ(local[0].x, 0.0);
    EXPECT_EQ(local[0].y, 0.0);
    EXPECT_GT(local[1].x, 0.0);
    EXPECT_TRUE(toLocalPolygon(parseJson("\"x\"")).empty());
}

// Left and bottom sides count as inside, right and top sides as outside. A point on the border
// between two adjoining squares thus belongs to one of them, not to both or neither.
TEST(LocalGeometry, PointInPolygonEdges) {
    const struct {
        LocalPoint p;
        bool inside;
    } cases[] = {
        {{0.0, 0.5}, true},   // left side
        {{0.5, 0.0}, true},   // bottom side
        {{1.0, 0.5}, false},  // right side
        {{0.5, 1.0}, false},  // top side
        {{0.5, 0.5}, true},
        {{1.5, 0.5}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(pointInPolygon(c.p, kUnitSquare), c.inside) << c.p.x << "," << c.p.y;
    const std::vector<LocalPoint> clockwise(kUnitSquare.rbegin(), kUnitSquare.rend());
    EXPECT_TRUE(pointInPolygon({0.0, 0.5}, clockwise));
    EXPECT_FALSE(pointInPolygon({1.0, 0.5}, clockwise));
}

TEST(LocalGeometry, ProperCrossingsOnly) {
    // This square touches the unit square along x = 1. Touching edges and shared corners are no
    // crossing.
    const std::vector<LocalPoint> neighbour = {{1, 0}, {2, 0}, {2, 1}, {1, 1}};
    EXPECT_FALSE(edgesCross(kUnitSquare, neighbour));
    // Two bars form a plus sign. Their edges cross, for example at (0.4, 0.4), although neither
    // has a corner inside the other.
    const std::vector<LocalPoint> wide = {{-1, 0.4}, {2, 0.4}, {2, 0.6}, {-1, 0.6}};
    const std::vector<LocalPoint> tall = {{0.4, -1}, {0.6, -1}, {0.6, 2}, {0.4, 2}};
    EXPECT_TRUE(edgesCross(wide, tall));
    EXPECT_FALSE(edgesCross(kUnitSquare, {}));
}

TEST(LocalGeometry, DistanceToSegment) {
    // A segment of zero length acts as a point: √(3² + 4²) = 5. In the third case the foot would
    // fall past the end, so the distance runs to (10, 0), again with legs 3 and 4.
    EXPECT_DOUBLE_EQ(pointToSegmentDistance({3, 4}, {0, 0}, {0, 0}), 5.0);
    EXPECT_DOUBLE_EQ(pointToSegmentDistance({5, 2}, {0, 0}, {10, 0}), 2.0);
    EXPECT_DOUBLE_EQ(pointToSegmentDistance({13, 4}, {0, 0}, {10, 0}), 5.0);
    EXPECT_DOUBLE_EQ(pointLength({3, 4}), 5.0);
}

TEST(PolygonsOverlap, StripsAndNesting) {
    // Both rectangles share their latitudes exactly, so the long edges are
    // collinear in the projection.
    const Json a = rectangle(0, 0, 10, 5);
    // Moves the left side of b the given number of metres across the right side of a at 10 m.
    // Copying the latitudes keeps rounding from tilting the shared edges, which would blur a test
    // that works in centimetres.
    auto shifted = [&a](double overlap) {
        Json b = rectangle(10 - overlap, 0, 20, 5);
        b[0][0] = a[0][0];
        b[1][0] = a[0][0];
        b[2][0] = a[2][0];
        b[3][0] = a[2][0];
        return b;
    };
    // The limit lies between 1 and 2 cm. The inner square has no crossing edges and the cross has
    // no corner inside the other shape, so neither check would be enough alone.
    const struct {
        const char* name;
        Json b;
        bool overlap;
    } cases[] = {
        {"shared edge", shifted(0.0), false},
        {"1 cm strip", shifted(0.01), false},
        {"2 cm strip", shifted(0.02), true},
        {"small square inside", rectangle(2, 1, 4, 3), true},
        {"cross without vertex inside", rectangle(4, -2, 6, 7), true},
        {"apart", rectangle(30, 0, 40, 5), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(polygonsOverlap(a, c.b), c.overlap) << c.name;
        // The answer must not depend on which outline comes first.
        EXPECT_EQ(polygonsOverlap(c.b, a), c.overlap) << c.name << " (swapped)";
    }
    EXPECT_FALSE(polygonsOverlap(Json::array(), a));
}

TEST(PolygonContainsPolygon, ToleranceAndNotch) {
    const Json outer = rectangle(0, 0, 10, 5);
    // The notch is the part beyond 4 m in both directions. The triangle has its three corners
    // inside the L, but its edge from (9, 2) to (1, 9) passes (5, 5.5), which is in the notch.
    const Json lShape = geoPolygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
    // The tolerance lies between 1 and 5 mm. An inner edge of half a millimetre is answered with
    // false, although the points lie well inside.
    const struct {
        const char* name;
        Json outer;
        Json inner;
        bool contained;
    } cases[] = {
        {"itself", outer, outer, true},
        {"inside", outer, rectangle(2, 1, 8, 4), true},
        {"1 mm out", outer, rectangle(2, 1, 8, 5.001), true},
        {"5 mm out", outer, rectangle(2, 1, 8, 5.005), false},
        {"edge across the notch", lShape, geoPolygon({{8, 1}, {9, 2}, {1, 9}}), false},
        {"inside one arm of the L", lShape, geoPolygon({{1, 1}, {9, 1}, {9, 3}, {1, 3}}), true},
        {"degenerate inner edge", outer, geoPolygon({{1, 1}, {1.0005, 1}, {5, 3}}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(polygonContainsPolygon(c.outer, c.inner), c.contained) << c.name;
}
