#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/irradiance/scene_bvh.hpp"

namespace vantero {
namespace {

// A small triangle in the plane z = 0 whose box centre lies at (x, y).
SceneTriangle triangleAt(double x, double y, int face, double size = 0.1) {
    return initSceneTriangle({x - size, y - size, 0.0}, {x + size, y - size, 0.0}, {x, y + size, 0.0}, face);
}

std::vector<SceneTriangle> rowOfTriangles(int count) {
    std::vector<SceneTriangle> list;
    for (int i = 0; i < count; ++i) list.push_back(triangleAt(i, 0.0, i));
    return list;
}

TEST(BvhTree, NineTrianglesSplitIntoLeavesOfFourAndFiveEightStayOneLeaf) {
    const BvhTree nine = buildBvhNode(rowOfTriangles(9));
    ASSERT_EQ(nine.nodes.size(), 3u);
    const BvhNode& root = nine.nodes[0];
    ASSERT_FALSE(root.isLeaf());
    EXPECT_EQ(root.count, 0);
    EXPECT_EQ(nine.nodes[root.left].count, 4);
    EXPECT_EQ(nine.nodes[root.right].count, 5);
    EXPECT_TRUE(nine.nodes[root.left].isLeaf());
    EXPECT_DOUBLE_EQ(root.boxMin.x, -0.1);
    EXPECT_DOUBLE_EQ(root.boxMax.x, 8.1);

    const BvhTree eight = buildBvhNode(rowOfTriangles(8));
    ASSERT_EQ(eight.nodes.size(), 1u);
    EXPECT_TRUE(eight.nodes[0].isLeaf());
    EXPECT_EQ(eight.nodes[0].count, 8);

    EXPECT_FALSE(buildBvhNode({}).present());
}

TEST(BvhTree, SplitAxisPrefersXThenYOnEqualExtents) {
    struct Case {
        const char* name;
        double dx, dy, dz;  // spacing of the triangle centres per axis
        int axis;
    };
    const Case cases[] = {
        {"x and y equal", 1.0, 1.0, 0.0, 0},
        {"y and z equal, x smaller", 0.5, 1.0, 1.0, 1},
        {"z longest", 0.1, 0.2, 1.0, 2},
    };
    for (const Case& c : cases) {
        // Nine triangles whose centres rise by i along the named axis and
        // follow a permutation along the others: the left leaf holds
        // faces 0 … 3 only when the split is on the named axis.
        std::vector<SceneTriangle> mixed;
        for (int i = 0; i < 9; ++i) {
            const int j = (i * 4) % 9;  // permutation of 0 … 8
            Vec3 o{i * c.dx, i * c.dy, i * c.dz};
            if (c.axis != 0) o.x = j * c.dx;
            if (c.axis != 1) o.y = j * c.dy;
            if (c.axis != 2) o.z = j * c.dz;
            mixed.push_back(initSceneTriangle(o, {o.x + 0.01, o.y, o.z}, {o.x, o.y + 0.01, o.z + 0.01}, i));
        }
        const BvhTree t2 = buildBvhNode(mixed);
        const BvhNode& l2 = t2.nodes[t2.nodes[0].left];
        for (int i = l2.first; i < l2.first + l2.count; ++i) EXPECT_LT(t2.triangles[i].face, 4) << c.name;
    }
}

TEST(BvhTree, EqualCentresKeepTheBuildOrderAndTheTreeIsTheSameEveryTime) {
    std::vector<SceneTriangle> list;
    for (int i = 0; i < 20; ++i) list.push_back(triangleAt(1.0, 1.0, i, 0.1 + 0.01 * i));
    const BvhTree a = buildBvhNode(list);
    for (std::size_t i = 0; i < a.triangles.size(); ++i) EXPECT_EQ(a.triangles[i].face, static_cast<int>(i));
    const BvhTree b = buildBvhNode(list);
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        EXPECT_EQ(a.nodes[i].left, b.nodes[i].left);
        EXPECT_EQ(a.nodes[i].first, b.nodes[i].first);
        EXPECT_EQ(a.nodes[i].count, b.nodes[i].count);
    }
}

TEST(RayHitsBox, ParallelAxesUseTheTolerance) {
    BvhNode node;
    node.boxMin = {0.0, 0.0, 0.0};
    node.boxMax = {1.0, 1.0, 1.0};
    struct Case {
        const char* name;
        Vec3 o, d;
        double maxDistance;
        bool hit;
    };
    const Case cases[] = {
        {"vertical, 5e-8 outside in x", {1.0 + 5e-8, 0.5, -1.0}, {0, 0, 1}, kUnboundedRay, true},
        {"vertical, 2e-7 outside in x", {1.0 + 2e-7, 0.5, -1.0}, {0, 0, 1}, kUnboundedRay, false},
        {"vertical, 2e-7 outside below x", {-2e-7, 0.5, -1.0}, {0, 0, 1}, kUnboundedRay, false},
        {"component below 1e-12 counts as parallel", {1.0 + 2e-7, 0.5, -1.0}, {1e-13, 0, 1}, kUnboundedRay, false},
        {"segment ends before the box", {0.5, 0.5, -1.0}, {0, 0, 1}, 0.5, false},
        {"segment reaches the box", {0.5, 0.5, -1.0}, {0, 0, 1}, 1.0, true},
        {"box behind the origin", {0.5, 0.5, 2.0}, {0, 0, 1}, kUnboundedRay, false},
        {"origin inside", {0.5, 0.5, 0.5}, {0.6, 0.0, 0.8}, kUnboundedRay, true},
        {"diagonal through the corner", {-1.0, 2.5, 0.5}, {0.7071067811865476, -0.7071067811865476, 0}, kUnboundedRay, true},
        {"diagonal passing the corner", {-1.0, 3.5, 0.5}, {0.7071067811865476, -0.7071067811865476, 0}, kUnboundedRay, false},
    };
    for (const Case& c : cases) EXPECT_EQ(rayHitsBox(node, c.o, c.d, c.maxDistance), c.hit) << c.name;
}

TEST(IntersectTriangle, SurfaceStartsEdgesAndDegenerateTriangles) {
    // The unit right triangle in z = 0: (0,0), (1,0), (0,1).
    const SceneTriangle tri = initSceneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
    const SceneTriangle collinear = initSceneTriangle({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 1);
    struct Case {
        const char* name;
        const SceneTriangle& t;
        Vec3 o, d;
        double maxDistance;
        double expected;  // < 0 for a miss
    };
    const Case cases[] = {
        {"straight down onto the inside", tri, {0.25, 0.25, 2.0}, {0, 0, -1}, kUnboundedRay, 2.0},
        {"from below counts too", tri, {0.25, 0.25, -3.0}, {0, 0, 1}, kUnboundedRay, 3.0},
        {"starting on the surface", tri, {0.25, 0.25, 0.0}, {0, 0, 1}, kUnboundedRay, -1},
        {"starting 1e-6 above the surface", tri, {0.25, 0.25, -1e-6}, {0, 0, 1}, kUnboundedRay, -1},
        {"edge u = 0", tri, {0.0, 0.5, 1.0}, {0, 0, -1}, kUnboundedRay, 1.0},
        {"edge u + w = 1", tri, {0.5, 0.5, 1.0}, {0, 0, -1}, kUnboundedRay, 1.0},
        {"corner", tri, {1.0, 0.0, 1.0}, {0, 0, -1}, kUnboundedRay, 1.0},
        {"just outside the long edge", tri, {0.5 + 1e-6, 0.5, 1.0}, {0, 0, -1}, kUnboundedRay, -1},
        {"hit exactly at the maximum distance", tri, {0.25, 0.25, 2.0}, {0, 0, -1}, 2.0, -1},
        {"edge-on ray in the plane", tri, {-1.0, 0.25, 0.0}, {1, 0, 0}, kUnboundedRay, -1},
        {"collinear triangle", collinear, {1.0, 1.0, 1.0}, {0, 0, -1}, kUnboundedRay, -1},
    };
    for (const Case& c : cases) {
        const std::optional<double> t = intersectTriangle(c.t, c.o, c.d, c.maxDistance);
        if (c.expected < 0) {
            EXPECT_FALSE(t.has_value()) << c.name;
        } else {
            ASSERT_TRUE(t.has_value()) << c.name;
            EXPECT_DOUBLE_EQ(*t, c.expected) << c.name;
        }
    }
}

TEST(AnyRayHit, ExcludesAllTrianglesOfOneFaceAndOnlyThose) {
    // Face 0: two triangles making the square 0..1 at z = 1; face 1 at z = 2.
    std::vector<SceneTriangle> list{
        initSceneTriangle({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, 0),
        initSceneTriangle({0, 0, 1}, {1, 1, 1}, {0, 1, 1}, 0),
        initSceneTriangle({0, 0, 2}, {1, 0, 2}, {0, 1, 2}, 1),
    };
    const BvhTree tree = buildBvhNode(list);
    const Vec3 up{0, 0, 1};
    EXPECT_TRUE(anyRayHit(tree, {0.2, 0.7, 0}, up));
    EXPECT_TRUE(anyRayHit(tree, {0.2, 0.7, 0}, up, 0));       // face 1 above the left half
    EXPECT_FALSE(anyRayHit(tree, {0.8, 0.7, 0}, up, 0));      // only face 0 there
    EXPECT_TRUE(anyRayHit(tree, {0.8, 0.7, 0}, up, 1));
    EXPECT_FALSE(anyRayHit(tree, {0.8, 0.7, 0}, up, kNoFace, 0.5));
    EXPECT_FALSE(anyRayHit(BvhTree{}, {0, 0, 0}, up));
    EXPECT_FALSE(nearestHit(BvhTree{}, {0, 0, 0}, up).has_value());
}

TEST(NearestHit, NearerHitInTheRightSubtreeWinsAndNothingAtTheBound) {
    // Faces 0 … 4 near x = 1, faces 5 … 8 at x = 15 … 18; the split on x
    // puts faces 0 … 3 into the left leaf and the rest into the right one.
    std::vector<SceneTriangle> list;
    for (int i = 0; i < 9; ++i) {
        const double x = i < 5 ? 1.0 + i * 0.001 : 10.0 + i;
        list.push_back(initSceneTriangle({x, -1, -1}, {x, 1, -1}, {x, 0, 1}, i));
    }
    const BvhTree tree = buildBvhNode(list);
    const std::optional<RayHit> fromLeft = nearestHit(tree, {0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(fromLeft.has_value());
    EXPECT_EQ(fromLeft->face, 0);
    EXPECT_DOUBLE_EQ(fromLeft->t, 1.0);
    const std::optional<RayHit> fromRight = nearestHit(tree, {30, 0, 0}, {-1, 0, 0});
    ASSERT_TRUE(fromRight.has_value());
    EXPECT_EQ(fromRight->face, 8);  // right subtree, searched after the left one's hit at t ≈ 29
    EXPECT_DOUBLE_EQ(fromRight->t, 12.0);
    EXPECT_FALSE(nearestHit(tree, {0, 0, 0}, {1, 0, 0}, 1.0).has_value());
    EXPECT_EQ(nearestHit(tree, {0, 0, 0}, {1, 0, 0}, 1.0000001)->face, 0);
}

// Brute force over all triangles, in input order, as the reference.
struct BruteHit {
    bool any = false;
    double t = kUnboundedRay;
};

BruteHit bruteForce(const std::vector<SceneTriangle>& list, const Vec3& o, const Vec3& d, int excluded) {
    BruteHit hit;
    for (const SceneTriangle& tri : list) {
        if (tri.face == excluded) continue;
        const std::optional<double> t = intersectTriangle(tri, o, d, kUnboundedRay);
        if (t) {
            hit.any = true;
            hit.t = std::min(hit.t, *t);
        }
    }
    return hit;
}

TEST(RayTests, SeededRandomRaysAgreeWithABruteForceLoop) {
    std::mt19937 random(20260501u);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> small(-1.5, 1.5);
    std::vector<SceneTriangle> list;
    for (int i = 0; i < 300; ++i) {
        const Vec3 a{coord(random), coord(random), coord(random) * 0.3};
        list.push_back(initSceneTriangle(a, {a.x + small(random), a.y + small(random), a.z + small(random)},
                                         {a.x + small(random), a.y + small(random), a.z + small(random)}, i / 3));
    }
    const BvhTree tree = buildBvhNode(list);
    int hits = 0;
    for (int r = 0; r < 4000; ++r) {
        const Vec3 o{coord(random), coord(random), coord(random)};
        Vec3 d{small(random), small(random), small(random)};
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = {d.x / len, d.y / len, d.z / len};
        const int excluded = r % 5 == 0 ? (r / 5) % 100 : kNoFace;
        const BruteHit expected = bruteForce(list, o, d, excluded);
        EXPECT_EQ(anyRayHit(tree, o, d, excluded), expected.any) << "ray " << r;
        const BruteHit all = bruteForce(list, o, d, kNoFace);
        const std::optional<RayHit> nearest = nearestHit(tree, o, d);
        ASSERT_EQ(nearest.has_value(), all.any) << "ray " << r;
        if (nearest) {
            EXPECT_EQ(nearest->t, all.t) << "ray " << r;
            ++hits;
        }
    }
    EXPECT_GT(hits, 400);  // the sample exercises hits, not just misses
}

}  // namespace
}  // namespace vantero
