/*
 * Checks the geometry under the 3D view from the bottom up: vector operations and signed areas,
 * then cutting faces into triangles, then sorting faces from back to front. The later parts rest
 * on the earlier ones, since the triangulation is judged by the same orientation and area
 * functions that are tested before it. Triangles are index triples into the input points, and
 * sorted polygons carry the index of the face they came from, so results can be traced back to the
 * input even after reversal or splitting.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "document/format_error.hpp"
#include "planner/depth_order.hpp"
#include "planner/geometry_kit.hpp"

using namespace vantero;

namespace {

// Lifts 2D points into a horizontal plane at height z, keeping their order so that triangle
// indices still match the list.
std::vector<Vec3> flat(const std::vector<std::array<double, 2>>& points, double z = 0.0) {
    std::vector<Vec3> out;
    for (const auto& p : points) out.push_back({p[0], p[1], z});
    return out;
}

using Triples = std::vector<std::array<int, 3>>;

}  // namespace

TEST(GeometryKit, VectorOperations) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{-4, 5, 0.5};
    const Vec3 c = crossVec3(a, b);
    EXPECT_DOUBLE_EQ(c.x, 2 * 0.5 - 3 * 5);
    EXPECT_DOUBLE_EQ(c.y, 3 * -4 - 1 * 0.5);
    EXPECT_DOUBLE_EQ(c.z, 1 * 5 - 2 * -4);
    // A cross product is perpendicular to both factors, so both dot products vanish: with a it is
    // −14 − 25 + 39 = 0.
    EXPECT_DOUBLE_EQ(dotVec3(c, a), 0.0);
    EXPECT_DOUBLE_EQ(dotVec3(c, b), 0.0);
    const Vec3 n = normalizeVec3({3, 0, 4});
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.z, 0.8);
    // A vector without length has no direction. The upward unit vector is returned instead of a
    // division by zero, and a face whose points lie on one line gets the same normal.
    const Vec3 zero = normalizeVec3({0, 0, 0});
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    EXPECT_EQ(zero.z, 1.0);
    const Vec3 collinear = faceNormal({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    EXPECT_EQ(collinear.z, 1.0);
}

// Counter-clockwise order counts as positive for the turn and for the area; the same 4 × 3
// rectangle walked clockwise gives −12.
TEST(GeometryKit, OrientationAndArea) {
    EXPECT_GT(crossProduct2d(makePoint(0, 0), makePoint(1, 0), makePoint(1, 1)), 0.0);
    EXPECT_LT(crossProduct2d(makePoint(0, 0), makePoint(1, 1), makePoint(1, 0)), 0.0);
    EXPECT_DOUBLE_EQ(signedPolygonArea({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), 12.0);
    EXPECT_DOUBLE_EQ(signedPolygonArea({{0, 0}, {0, 3}, {4, 3}, {4, 0}}), -12.0);
    EXPECT_EQ(signedPolygonArea({}), 0.0);
}

// The triples are compared exactly, so a different but equally valid choice of triangles also
// fails here. Indices refer to the points as given: the clockwise square is walked backwards, yet
// {0, 3, 2} still names input points and runs counter-clockwise.
TEST(Triangulation, WorkedCases) {
    const struct {
        const char* name;
        std::vector<std::array<double, 2>> points;
        Triples expected;
    } cases[] = {
        {"clockwise square is reversed", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{0, 3, 2}, {2, 1, 0}}},
        {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{3, 0, 1}, {1, 2, 3}}},
        {"three collinear points give one flat triangle", {{0, 0}, {1, 0}, {2, 0}}, {{0, 1, 2}}},
        {"two points give none", {{0, 0}, {1, 0}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(triangulateFace(flat(c.points)), c.expected) << c.name;
}

TEST(Triangulation, RepeatedPointIsDropped) {
    // Points 1 and 2 coincide, which leaves four corners and thus two triangles. Either copy may
    // remain, but a triangle using both would have no area.
    const auto triangles = triangulateFace(flat({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}));
    ASSERT_EQ(triangles.size(), 2u);
    for (const auto& t : triangles) {
        const bool hasFirstCopy = t[0] == 1 || t[1] == 1 || t[2] == 1;
        const bool hasSecondCopy = t[0] == 2 || t[1] == 2 || t[2] == 2;
        EXPECT_FALSE(hasFirstCopy && hasSecondCopy);
    }
}

TEST(Triangulation, ReflexCornerKeepsTheNotchFree) {
    // Point 3 at (1, 1) bends inwards. The polygon is the 2 × 2 square less a notch of area 1, and
    // five corners give 5 − 2 = 3 triangles.
    const auto points = flat({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}});
    const auto triangles = triangulateFace(points);
    ASSERT_EQ(triangles.size(), 3u);
    double area = 0.0;
    for (const auto& t : triangles) {
        const Point2 a{points[t[0]].x, points[t[0]].y};
        const Point2 b{points[t[1]].x, points[t[1]].y};
        const Point2 c{points[t[2]].x, points[t[2]].y};
        EXPECT_GT(crossProduct2d(a, b, c), 0.0);
        area += signedPolygonArea({a, b, c});
        // (1, 1.5) lies in the notch above the reflex corner.
        const Point2 notch{1.0, 1.5};
        // A point lies strictly inside a counter-clockwise triangle when it is left of all three
        // edges.
        const bool inside = crossProduct2d(a, b, notch) > 0 && crossProduct2d(b, c, notch) > 0 &&
                            crossProduct2d(c, a, notch) > 0;
        EXPECT_FALSE(inside);
    }
    EXPECT_DOUBLE_EQ(area, 3.0);  // the whole polygon, nothing more
}

TEST(Triangulation, SelfCrossingFaceFails) {
    try {
        // The edge from (4, 4) to (1, 3) crosses the closing edge from (2, 4) to (4, 1), so no
        // valid set of triangles exists. The call must throw instead of returning a partial
        // result.
        triangulateFace(flat({{4, 1}, {4, 4}, {1, 3}, {0, 3}, {2, 4}}));
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "3D-Fläche nicht triangulierbar. Eckpunkte prüfen.");
    }
}

// The direction points from the scene towards the viewer: with (0, 0, 1) the lower square, index
// 1, is farthest and comes first. One tree serves both views.
TEST(DepthOrder, ParallelSquaresFromAboveAndBelow) {
    const std::vector<ViewFace> faces = {
        {flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0), "module"},  // upper square first in the list
        {flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.0), "module"},
    };
    const DepthSortTree tree(faces);
    const auto fromAbove = tree.backToFront({0, 0, 1});
    ASSERT_EQ(fromAbove.size(), 2u);
    EXPECT_EQ(fromAbove[0].face, 1u);
    EXPECT_EQ(fromAbove[1].face, 0u);
    const auto fromBelow = tree.backToFront({0, 0, -1});
    ASSERT_EQ(fromBelow.size(), 2u);
    EXPECT_EQ(fromBelow[0].face, 0u);
    EXPECT_EQ(fromBelow[1].face, 1u);
}

// The wall reaches from z = −1 to z = 1 and is cut at the module's plane. Two faces thus become
// three polygons, and both wall pieces keep index 1.
TEST(DepthOrder, StraddlingPolygonIsSplitAndKeepsItsFace) {
    const std::vector<ViewFace> faces = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, "module"},  // splitter: plane z = 0
        {{{0, 0, -1}, {0, 1, -1}, {0, 1, 1}, {0, 0, 1}}, "wall"},  // vertical, straddles z = 0
    };
    const auto polygons = DepthSortTree(faces).backToFront({0, 0, 1});
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(polygons[0].face, 1u);  // lower half behind the plane
    EXPECT_EQ(polygons[1].face, 0u);
    EXPECT_EQ(polygons[2].face, 1u);  // upper half in front
    // The cut points lie on the plane itself and belong to both pieces, so the bounds include 0.
    for (const Vec3& v : polygons[0].vertices) EXPECT_LE(v.z, 0.0);
    for (const Vec3& v : polygons[2].vertices) EXPECT_GE(v.z, 0.0);
    EXPECT_EQ(polygons[0].vertices.size(), 4u);
    EXPECT_EQ(polygons[2].vertices.size(), 4u);
}

// A roof square comes out as two triangles, whereas the module squares above stay whole. A visitor
// that returns false ends the walk, so one of the two polygons is seen.
TEST(DepthOrder, RoofFacesAreTriangulatedAndTheWalkStopsEarly) {
    const std::vector<ViewFace> faces = {{flat({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), "roof"}};
    const DepthSortTree tree(faces);
    EXPECT_EQ(tree.backToFront({0, 0, 1}).size(), 2u);
    int seen = 0;
    tree.backToFront({0, 0, 1}, [&seen](const ViewPolygon&) {
        ++seen;
        return false;
    });
    EXPECT_EQ(seen, 1);
}

// Parallel faces do not cut each other, so the count must stay at 2000. Sorted by height in the
// input, they would form one long chain if each face in turn split off the rest, which makes this
// a test of depth as well as of order.
TEST(DepthOrder, StackOfParallelFacesComesOutInHeightOrder) {
    std::vector<ViewFace> faces;
    for (int i = 0; i < 2000; ++i) faces.push_back({flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, i * 0.01), "module"});
    const DepthSortTree tree(faces);
    const auto order = tree.backToFront({0, 0, -1});
    ASSERT_EQ(order.size(), faces.size());
    EXPECT_EQ(order.front().face, faces.size() - 1);  // from below, the highest is farthest
    EXPECT_EQ(order.back().face, 0u);
}
