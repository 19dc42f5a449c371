/*
 * Tests the bounding volume tree over scene triangles and the ray queries on it. Small scenes with
 * results worked out by hand come first and pin down the split rule, the tolerances and the
 * treatment of distance bounds. Randomised tests then compare anyRayHit and nearestHit with a
 * plain loop over the triangles, using intersectTriangle itself as the reference, so they show
 * that the tree loses or invents no hit but not that the triangle test is right. Faces are
 * numbered by the scene builders, and several triangles may share one face, which is the unit of
 * exclusion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "engine/irradiance/scene_bvh.hpp"
#include "engine/irradiance/scene_bvh_builds.hpp"

namespace vantero {
namespace {

// A small triangle in the plane z = 0 whose box centre lies at (x, y).
SceneTriangle triangleAt(double x, double y, int face, double size = 0.1) {
    // The corners average to y - size / 3, so (x, y) is the centre of the box and not the
    // centroid. Tests that place centres depend on the builder sorting by box centres.
    return initSceneTriangle({x - size, y - size, 0.0}, {x + size, y - size, 0.0}, {x, y + size, 0.0}, face);
}

// Centres lie at x = 0, 1, … count - 1 and the face equals the input index, so the faces in a leaf
// tell which inputs went there.
std::vector<SceneTriangle> rowOfTriangles(int count) {
    std::vector<SceneTriangle> list;
    for (int i = 0; i < count; ++i) list.push_back(triangleAt(i, 0.0, i));
    return list;
}

TEST(BvhTree, NineTrianglesSplitIntoLeavesOfFourAndFiveEightStayOneLeaf) {
    // Nine is the smallest count that splits: 9 / 2 = 4 triangles go left and the other 5 go
    // right, which makes three nodes with the root at index 0. With eight the root itself is the
    // leaf.
    const BvhTree nine = buildBvhNode(rowOfTriangles(9));
    ASSERT_EQ(nine.nodes.size(), 3u);
    const BvhNode& root = nine.nodes[0];
    ASSERT_FALSE(root.isLeaf());
    // An inner node holds no triangles of its own; its box must still cover both children, here
    // from 0 - 0.1 to 8 + 0.1 in x.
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

    // An empty list is valid input and gives a tree that reports itself as not present.
    EXPECT_FALSE(buildBvhNode({}).present());
}

TEST(BvhTree, SplitAxisPrefersXThenYOnEqualExtents) {
    struct Case {
        const char* name;
        double dx, dy, dz;  // spacing of the triangle centres per axis
        int axis;
    };
    // Centres span 8 spacings on each axis, so the spacings alone decide the longest extent. Ties
    // go to the earlier axis: with y and z both at 1.0 the split must be on y.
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
            // For i = 0 … 8 this gives 0, 4, 8, 3, 7, 2, 6, 1, 5. A split on a wrong axis that
            // uses this order would put i = 0, 3, 5, 7 on the left, and faces 5 and 7 would fail
            // the check below.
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
    // Sizes grow with i, so the boxes differ while their centres coincide. Twenty triangles exceed
    // the leaf limit of eight, so splits do take place and the order of ties matters.
    for (int i = 0; i < 20; ++i) list.push_back(triangleAt(1.0, 1.0, i, 0.1 + 0.01 * i));
    const BvhTree a = buildBvhNode(list);
    // Ties must be kept in input order, because nearestHit answers equal distances by tree order.
    // A sort that shuffles equal centres would change which face is reported.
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
    // On a parallel axis no entry distance can be computed, so the origin is compared with the
    // slab instead, with some slack: 5e-8 outside still hits and 2e-7 does not. The slack matters
    // because the triangle test also admits points slightly outside, and a stricter box would hide
    // them.
    struct Case {
        const char* name;
        Vec3 o, d;
        double maxDistance;
        bool hit;
    };
    // An entry exactly at maxDistance counts for a box, whereas the triangle test rejects it; a
    // box may be visited needlessly but must not be skipped wrongly. The first diagonal enters at
    // (0.5, 1.0) and hits, while the second is still at y = 1.5 when x reaches 1 and misses.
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
    // All three corners lie on one line, so the area is zero. The ray below passes through its
    // middle corner and must still miss.
    const SceneTriangle collinear = initSceneTriangle({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 1);
    struct Case {
        const char* name;
        const SceneTriangle& t;
        Vec3 o, d;
        double maxDistance;
        double expected;  // < 0 for a miss
    };
    // Two limits apply to the distance: hits must lie beyond a small minimum, so a ray leaving a
    // surface does not hit that surface, and strictly below maxDistance. Edges and corners belong
    // to the triangle, but a point 1e-6 past the long edge is outside.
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
            // ASSERT leaves the test here, so the empty optional is not dereferenced below.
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
    // The point (0.2, 0.7) lies under the second triangle of face 0 and (0.8, 0.7) under the
    // first, so the exclusions below cover both halves of the square. Face 1 covers x + y ≤ 1,
    // hence only the first point.
    EXPECT_TRUE(anyRayHit(tree, {0.2, 0.7, 0}, up));
    EXPECT_TRUE(anyRayHit(tree, {0.2, 0.7, 0}, up, 0));       // face 1 above the left half
    EXPECT_FALSE(anyRayHit(tree, {0.8, 0.7, 0}, up, 0));      // only face 0 there
    EXPECT_TRUE(anyRayHit(tree, {0.8, 0.7, 0}, up, 1));
    // Face 0 is at distance 1.0, beyond the bound of 0.5.
    EXPECT_FALSE(anyRayHit(tree, {0.8, 0.7, 0}, up, kNoFace, 0.5));
    // A default-constructed tree has no root to read, so both queries have to answer with a miss
    // before touching a node.
    EXPECT_FALSE(anyRayHit(BvhTree{}, {0, 0, 0}, up));
    EXPECT_FALSE(nearestHit(BvhTree{}, {0, 0, 0}, up).has_value());
}

TEST(NearestHit, NearerHitInTheRightSubtreeWinsAndNothingAtTheBound) {
    // Faces 0 … 4 near x = 1, faces 5 … 8 at x = 15 … 18; the split on x
    // puts faces 0 … 3 into the left leaf and the rest into the right one.
    std::vector<SceneTriangle> list;
    for (int i = 0; i < 9; ++i) {
        // Each triangle stands across the x axis, so a ray along it meets all nine and the
        // distance follows directly from x.
        const double x = i < 5 ? 1.0 + i * 0.001 : 10.0 + i;
        list.push_back(initSceneTriangle({x, -1, -1}, {x, 1, -1}, {x, 0, 1}, i));
    }
    const BvhTree tree = buildBvhNode(list);
    const std::optional<RayHit> fromLeft = nearestHit(tree, {0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(fromLeft.has_value());
    EXPECT_EQ(fromLeft->face, 0);
    EXPECT_DOUBLE_EQ(fromLeft->t, 1.0);
    // The left subtree offers face 4 at 30 - 1.004 = 28.996, the right one face 8 at 30 - 18 = 12.
    // Stopping after the first subtree with a hit would return the wrong face.
    const std::optional<RayHit> fromRight = nearestHit(tree, {30, 0, 0}, {-1, 0, 0});
    ASSERT_TRUE(fromRight.has_value());
    EXPECT_EQ(fromRight->face, 8);  // right subtree, searched after the left one's hit at t ≈ 29
    EXPECT_DOUBLE_EQ(fromRight->t, 12.0);
    // The bound is exclusive: at 1.0 face 0 is rejected and face 1 at 1.001 is too far. A bound
    // slightly above 1 admits face 0 alone.
    EXPECT_FALSE(nearestHit(tree, {0, 0, 0}, {1, 0, 0}, 1.0).has_value());
    EXPECT_EQ(nearestHit(tree, {0, 0, 0}, {1, 0, 0}, 1.0000001)->face, 0);
}

// Brute force over all triangles, in input order, as the reference.
struct BruteHit {
    bool any = false;
    // Starts at the bound so that std::min takes the first hit; the value means something only
    // when any is set.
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
    // The fixed seed repeats the same run with one standard library. The distributions are not
    // specified bit for bit, so another library may produce other triangles, which does no harm
    // since the reference is computed from the same list.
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
        // Unit length makes t a distance in scene units.
        d = {d.x / len, d.y / len, d.z / len};
        // Every fifth ray excludes a face, cycling through all 100: r = 5 excludes face 1, r = 495
        // face 99 and r = 500 face 0 again.
        const int excluded = r % 5 == 0 ? (r / 5) % 100 : kNoFace;
        const BruteHit expected = bruteForce(list, o, d, excluded);
        EXPECT_EQ(anyRayHit(tree, o, d, excluded), expected.any) << "ray " << r;
        // nearestHit takes no excluded face, so it needs a reference of its own without exclusion.
        const BruteHit all = bruteForce(list, o, d, kNoFace);
        const std::optional<RayHit> nearest = nearestHit(tree, o, d);
        ASSERT_EQ(nearest.has_value(), all.any) << "ray " << r;
        if (nearest) {
            // Exact equality is intended: the tree must arrive at the same t as intersectTriangle,
            // bit for bit, and not merely at a close one.
            EXPECT_EQ(nearest->t, all.t) << "ray " << r;
            ++hits;
        }
    }
    EXPECT_GT(hits, 400);  // the sample exercises hits, not just misses
}

// ---- Tree against a test of every triangle, over ray families that probe
// the box tests' edges ----

Vec3 plus(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 times(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 crossOf(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector gives NaN components, since 0 is multiplied by infinity. Callers that may have one
// must check first, as makeProbe does.
Vec3 unit(const Vec3& v) { return times(v, 1.0 / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)); }

using Random = std::mt19937_64;
double uniform(Random& random, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
int pick(Random& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
// Normalising three normal deviates gives directions spread evenly over the sphere; points from a
// cube would crowd towards its corners.
Vec3 randomUnit(Random& random) {
    std::normal_distribution<double> g;
    return unit({g(random), g(random), g(random)});
}

// Splits a parallelogram along the diagonal from p to p + e1 + e2. Both halves compute that far
// corner by the same expression, so the diagonal's ends are identical and no gap opens, and both
// carry one face so that an exclusion removes the whole quad.
void addQuad(std::vector<SceneTriangle>& list, const Vec3& p, const Vec3& e1, const Vec3& e2, int face) {
    list.push_back(initSceneTriangle(p, plus(p, e1), plus(plus(p, e1), e2), face));
    list.push_back(initSceneTriangle(p, plus(plus(p, e1), e2), plus(p, e2), face));
}

// The seeded soup of the test above, moved by offset.
std::vector<SceneTriangle> randomSoup(const Vec3& offset) {
    std::mt19937 random(20260501u);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> small(-1.5, 1.5);
    std::vector<SceneTriangle> list;
    for (int i = 0; i < 300; ++i) {
        // The offset is added before the corners are built, so they carry the rounding of large
        // coordinates: near 5000 neighbouring doubles are about 9e-13 apart, against 2e-15 near
        // 10.
        const Vec3 a = plus(offset, {coord(random), coord(random), coord(random) * 0.3});
        list.push_back(initSceneTriangle(a, {a.x + small(random), a.y + small(random), a.z + small(random)},
                                         {a.x + small(random), a.y + small(random), a.z + small(random)}, i / 3));
    }
    return list;
}

// A 35° roof with four rows of eight modules 0.1 m above it, a chimney
// and a wall: shared edges, coplanar neighbours, rays from module points.
std::vector<SceneTriangle> roofWithModules() {
    std::vector<SceneTriangle> list;
    const double slope = std::tan(35.0 * 3.14159265358979323846 / 180.0);
    const Vec3 across{1.0, 0.0, 0.0};
    const Vec3 up = unit({0.0, 1.0, slope});
    // across × up is (0, -sin 35°, cos 35°), the roof's upward normal, so the modules float above
    // the roof and not below it.
    const Vec3 lift = times(unit(crossOf(across, up)), 0.1);
    addQuad(list, {0.0, 0.0, 3.0}, times(across, 15.0), times(up, 8.0), 0);
    int face = 1;
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 8; ++k) {
            // Columns are 1.72 apart for a width of 1.7 and rows 1.05 apart for a length of 1.0,
            // leaving slits of 2 cm and 5 cm that rays can pass through. The modules get faces 1 …
            // 32.
            const Vec3 corner = plus(plus({0.5 + 1.72 * k, 0.0, 3.0}, times(up, 0.4 + 1.05 * row)), lift);
            addQuad(list, corner, times(across, 1.7), times(up, 1.0), face++);
        }
    }
    // The base lies 0.5 below the roof surface at y = 4, so the chimney pierces the roof and
    // leaves no gap under it. Its four sides share face 33; the wall gets 34.
    const Vec3 c{14.0, 4.0, 3.0 + 4.0 * slope - 0.5};
    addQuad(list, c, {0.6, 0, 0}, {0, 0, 2.0}, face);
    addQuad(list, c, {0, 0.6, 0}, {0, 0, 2.0}, face);
    addQuad(list, plus(c, {0.6, 0, 0}), {0, 0.6, 0}, {0, 0, 2.0}, face);
    addQuad(list, plus(c, {0, 0.6, 0}), {0.6, 0, 0}, {0, 0, 2.0}, face++);
    addQuad(list, {-0.2, 0.0, 0.0}, {0, 8.0, 0}, {0, 0, 9.0}, face);
    return list;
}

// Uneven ground of 40 × 40 cells over 400 m and a table of modules on it.
std::vector<SceneTriangle> terrainWithTable() {
    std::vector<SceneTriangle> list;
    const auto height = [](double x, double y) { return 3.0 * std::sin(x / 37.0) + 2.0 * std::cos(y / 23.0); };
    int face = 0;
    for (int i = 0; i < 40; ++i) {
        for (int k = 0; k < 40; ++k) {
            // Grid coordinates are whole numbers and therefore exact, so neighbouring cells call
            // height with equal arguments and share identical corners without cracks. Each cell is
            // one face of two triangles, 1600 faces in all.
            const double x = -200.0 + 10.0 * i;
            const double y = -200.0 + 10.0 * k;
            const Vec3 a{x, y, height(x, y)};
            const Vec3 b{x + 10.0, y, height(x + 10.0, y)};
            const Vec3 c{x + 10.0, y + 10.0, height(x + 10.0, y + 10.0)};
            const Vec3 d{x, y + 10.0, height(x, y + 10.0)};
            list.push_back(initSceneTriangle(a, b, c, face));
            list.push_back(initSceneTriangle(a, c, d, face++));
        }
    }
    const Vec3 up = unit({0.0, 1.0, 0.47});
    // The ground cannot rise above 3 + 2 = 5, so the modules, whose lower edge is at z = 6, stay
    // clear of it.
    for (int k = 0; k < 12; ++k) addQuad(list, {-10.0 + 1.15 * k, 5.0, 6.0}, {1.13, 0, 0}, times(up, 2.2), face++);
    return list;
}

// Specks from 1e-6 m to 1 cm, slivers 1e-7 m wide, near-degenerate triangles.
std::vector<SceneTriangle> specksAndSlivers() {
    Random random(77);
    std::vector<SceneTriangle> list;
    for (int i = 0; i < 240; ++i) {
        const Vec3 a{uniform(random, -3, 3), uniform(random, -3, 3), uniform(random, -1, 1)};
        const Vec3 e1 = randomUnit(random);
        Vec3 e2 = randomUnit(random);
        double size1 = std::pow(10.0, uniform(random, -6.0, -2.0));
        double size2 = size1;
        // The remainder chooses the shape: 0 keeps a speck with two edges of equal length, 1 makes
        // a sliver, and 2 makes two long edges whose directions differ by about 1e-6 at most.
        if (i % 3 == 1) {
            size1 = uniform(random, 1.0, 5.0);  // sliver
            size2 = 1e-7;
        } else if (i % 3 == 2) {
            size1 = uniform(random, 0.5, 2.0);  // nearly collinear
            e2 = unit(plus(e1, times(randomUnit(random), 1e-6)));
            size2 = size1;
        }
        // Halving i pairs triangles of different shapes and unrelated places under one face, so an
        // exclusion has to work across separate parts of the tree.
        list.push_back(initSceneTriangle(a, plus(a, times(e1, size1)), plus(a, times(e2, size2)), i / 2));
    }
    return list;
}

// One ray with its query settings. makeProbe and oddProbe leave finite at 0; the test loop sets it
// once the nearest hit is known.
struct Probe {
    Vec3 o;
    Vec3 d;
    int excluded = kNoFace;
    double finite = 0.0;  // a finite maxDistance
};

// A point of the triangle at barycentrics (u, v), or of its edges and
// corners, or up to 2e-9 edge lengths outside, where only the triangle
// test's tolerance admits a hit.
Vec3 pointOn(const SceneTriangle& t, Random& random) {
    double u = uniform(random, 0.0, 1.0);
    // Drawing v up to 1 - u keeps the point inside. Six of the eight cases below then move it to
    // an edge, a corner or just outside, and the other two leave it alone.
    double v = uniform(random, 0.0, 1.0 - u);
    switch (pick(random, 8)) {
        case 0: u = 0.0; break;
        case 1: v = 0.0; break;
        case 2: v = 1.0 - u; break;
        // Yields the corner (1, 0) when u is 1, otherwise (0, 0) or (0, 1).
        case 3: u = static_cast<double>(pick(random, 2)); v = u > 0 ? 0.0 : static_cast<double>(pick(random, 2)); break;
        case 4: u = -uniform(random, 1e-10, 2e-9); break;
        case 5: v = 1.0 - u + uniform(random, 1e-10, 2e-9); break;
        default: break;
    }
    return plus(t.origin, plus(times(t.edge1, u), times(t.edge2, v)));
}

Vec3 axisParallelDirection(Random& random) {
    // Components below 1e-12 count as parallel in the box test, so the values sit on both sides of
    // that limit: 9.9e-13 is parallel and 2e-12 is not.
    const double tiny[] = {0.0, 0.0, 1e-13, -4e-13, 9.9e-13, 2e-12, 1e-11};
    Vec3 d{tiny[pick(random, 7)], tiny[pick(random, 7)], tiny[pick(random, 7)]};
    const int axis = pick(random, 3);
    const double sign = pick(random, 2) ? 1.0 : -1.0;
    const int second = pick(random, 4);  // a second full component now and then
    double* c[3] = {&d.x, &d.y, &d.z};
    *c[axis] = sign;
    // Half of the draws get a second component: second must be neither 3 nor the main axis. The
    // direction is not normalised, so its length can reach about 1.41 and t is then measured in
    // multiples of it.
    if (second < 3 && second != axis) *c[second] = uniform(random, -1.0, 1.0);
    return d;
}

// Rays no caller should make: the tree still answers as the triangle test
// does.
Probe oddProbe(const Vec3& inside, int k) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Probe odd[] = {
        {inside, {nan, nan, nan}},   {{nan, 0.0, 0.0}, {0.0, 0.0, 1.0}}, {inside, {0.0, 0.0, 0.0}},
        {inside, {inf, 0.0, 1.0}},   {{-inf, 0.0, 0.0}, {1.0, 0.0, 0.0}}, {inside, {1e40, -1e40, 1.0}},
    };
    // The caller passes r / 97, so the six kinds take turns; a soup of 10000 rays gets 104 of
    // them.
    return odd[k % 6];
}

// Builds one ray of the given family, 0 … 6, aimed at triangles of the list, which must not be
// empty. lo and hi are the tree's box with a margin around it.
Probe makeProbe(const std::vector<SceneTriangle>& list, const Vec3& lo, const Vec3& hi, int family, Random& random) {
    const SceneTriangle& a = list[static_cast<std::size_t>(pick(random, static_cast<int>(list.size())))];
    const SceneTriangle& b = list[static_cast<std::size_t>(pick(random, static_cast<int>(list.size())))];
    // The longest side scales the steps back from a triangle, so they suit both a scene of a few
    // metres and terrain of 400 m.
    const double reach = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    Probe p;
    switch (family) {
        case 0:  // anywhere in and around the soup
            p.o = {uniform(random, lo.x, hi.x), uniform(random, lo.y, hi.y), uniform(random, lo.z, hi.z)};
            p.d = randomUnit(random);
            break;
        case 1: {  // leaving a triangle or just before it, where t is near 1e-5
            p.d = randomUnit(random);
            const double before[] = {0.0, 0.0, 1e-9, uniform(random, 0.5e-5, 2e-5), uniform(random, 0.5e-5, 2e-5)};
            // Stepping back along the unit direction puts the triangle at t equal to the chosen
            // step, so the draws between 0.5e-5 and 2e-5 fall on both sides of the minimum hit
            // distance.
            p.o = plus(pointOn(a, random), times(p.d, -before[pick(random, 5)]));
            if (pick(random, 2)) p.excluded = a.face;  // as a module's own face
            break;
        }
        case 2: {  // grazing a triangle's plane at 1e-3 … 1e-9 rad, or in it
            const Vec3 n = unit(crossOf(a.edge1, a.edge2));
            const Vec3 r = randomUnit(random);
            const double along = r.x * n.x + r.y * n.y + r.z * n.z;
            // Removing the part of r along the normal leaves a direction within the triangle's
            // plane. Tilting it by angle then sets the slope exactly: 1e-3 rises about 1 mm per
            // metre.
            const Vec3 inPlane = unit(plus(r, times(n, -along)));
            const int k = pick(random, 8);
            // k = 0 gives 1e-3 and k = 6 gives 1e-9, on either side of the plane; k = 7 stays in
            // the plane.
            const double angle = k == 7 ? 0.0 : (pick(random, 2) ? 1.0 : -1.0) * std::pow(10.0, -3.0 - k);
            p.d = unit(plus(times(inPlane, std::cos(angle)), times(n, std::sin(angle))));
            p.o = plus(pointOn(a, random), times(p.d, -uniform(random, 0.0, 0.3 * reach)));
            break;
        }
        case 3:  // axis-parallel or nearly, through points of a triangle
            p.d = axisParallelDirection(random);
            // A quarter of the draws are negative and put the origin past the point, so that the
            // chosen triangle lies behind the ray.
            p.o = plus(pointOn(a, random), times(p.d, -uniform(random, -0.1, 0.3) * reach));
            break;
        case 4: {  // from one triangle towards a point of another
            p.o = pointOn(a, random);
            const Vec3 to = plus(pointOn(b, random), times(p.o, -1.0));
            // Both points can coincide, for example when a and b are the same triangle, and unit
            // would then return NaN.
            p.d = to.x == 0.0 && to.y == 0.0 && to.z == 0.0 ? randomUnit(random) : unit(to);
            p.excluded = pick(random, 2) ? a.face : b.face;
            break;
        }
        case 5:  // through a triangle's edge or corner
            p.d = randomUnit(random);
            p.o = plus(pointOn(a, random), times(p.d, -uniform(random, 0.0, 0.5 * reach)));
            break;
        default:  // the same from 2 to 20 km away, maybe along an axis
            p.d = pick(random, 3) ? randomUnit(random) : axisParallelDirection(random);
            // At 20 km the origin is rounded to about 4e-12, so the ray may slip to either side of
            // the edge it was aimed at.
            p.o = plus(pointOn(a, random), times(p.d, -uniform(random, 2000.0, 20000.0)));
            break;
    }
    return p;
}

// The reference: every triangle in tree order. intersectTriangle's t does
// not depend on the bound, so one pass gives every bound's answer: a hit
// below the bound, and for the nearest the first strictly nearer one.
struct Reference {
    std::vector<std::pair<double, int>> hits;  // (t, face) in tree order

    // The bound is exclusive, as in the tree: a hit with t equal to maxDistance does not count.
    bool any(int excluded, double maxDistance) const {
        for (const auto& [t, face] : hits) {
            if (face != excluded && t < maxDistance) return true;
        }
        return false;
    }
    std::optional<RayHit> nearest(double maxDistance) const {
        std::optional<RayHit> best;
        for (const auto& [t, face] : hits) {
            // The strict comparison keeps the first of equal hits. With distances 5, 3, 3 and a
            // bound of 4, the first 3 is kept; with a bound of 3 there is no result.
            if (t < (best ? best->t : maxDistance)) best = RayHit{face, t};
        }
        return best;
    }
};

// Gives the variants one signature, so that a single loop can put the same question to each of
// them.
struct RayBuild {
    std::string name;
    std::function<bool(const BvhTree&, const Vec3&, const Vec3&, int, double)> any;
    std::function<std::optional<RayHit>(const BvhTree&, const Vec3&, const Vec3&, double)> nearest;
};

std::vector<RayBuild> rayBuilds() {
    std::vector<RayBuild> builds;
    builds.push_back({"public",
                      [](const BvhTree& t, const Vec3& o, const Vec3& d, int e, double m) { return anyRayHit(t, o, d, e, m); },
                      [](const BvhTree& t, const Vec3& o, const Vec3& d, double m) { return nearestHit(t, o, d, m); }});
    builds.push_back({"baseline",
                      [](const BvhTree& t, const Vec3& o, const Vec3& d, int e, double m) {
                          return ray_builds::anyRayHitBaseline(t, o, RayDirection(d), e, m);
                      },
                      [](const BvhTree& t, const Vec3& o, const Vec3& d, double m) {
                          return ray_builds::nearestHitBaseline(t, o, RayDirection(d), m);
                      }});
    // The AVX functions may run only where the processor supports them; elsewhere the call could
    // stop the program with an illegal instruction.
    if (ray_builds::avxAvailable()) {
        builds.push_back({"avx",
                          [](const BvhTree& t, const Vec3& o, const Vec3& d, int e, double m) {
                              return ray_builds::anyRayHitAvx(t, o, RayDirection(d), e, m);
                          },
                          [](const BvhTree& t, const Vec3& o, const Vec3& d, double m) {
                              return ray_builds::nearestHitAvx(t, o, RayDirection(d), m);
                          }});
    }
    return builds;
}

std::string describe(const Probe& p, const char* what, double maxDistance) {
    std::ostringstream out;
    // Seventeen significant digits reproduce a double exactly, so a reported ray can be copied
    // into a test of its own.
    out.precision(17);
    out << what << " o=(" << p.o.x << ", " << p.o.y << ", " << p.o.z << ") d=(" << p.d.x << ", " << p.d.y << ", "
        << p.d.z << ") excluded=" << p.excluded << " maxDistance=" << maxDistance;
    return out.str();
}

TEST(RayTests, TreeAgreesWithEveryTriangleOnRandomGrazingAxisParallelAndSurfaceRays) {
    struct Soup {
        const char* name;
        std::vector<SceneTriangle> triangles;
        int rays;
    };
    // The cost is rays times triangles, as the reference tests each pair: the terrain alone has
    // 3224 triangles and thus about 48 million tests. The counts add up to 110000 rays.
    const Soup soups[] = {
        {"random soup", randomSoup({0, 0, 0}), 25000},
        {"random soup 1.5 km from the origin", randomSoup({1500.0, -1200.0, 300.0}), 10000},
        {"random soup 5 km from the origin", randomSoup({5000.0, -3000.0, 250.0}), 10000},
        {"modules on a roof", roofWithModules(), 30000},
        {"terrain with a table", terrainWithTable(), 15000},
        {"specks and slivers", specksAndSlivers(), 20000},
    };
    const std::vector<RayBuild> builds = rayBuilds();
    int rays = 0;
    for (const Soup& soup : soups) {
        const BvhTree tree = buildBvhNode(soup.triangles);
        Vec3 lo = tree.nodes[0].boxMin;
        Vec3 hi = tree.nodes[0].boxMax;
        // Widens the box by a fifth of its size on each side: 0 … 10 becomes -2 … 12, so some
        // origins lie outside the tree.
        const Vec3 margin = times(plus(hi, times(lo, -1.0)), 0.2);
        lo = plus(lo, times(margin, -1.0));
        hi = plus(hi, margin);
        // The seed comes from the name, so each soup has its own sequence and renaming one changes
        // its rays. std::hash may differ between standard libraries.
        Random random(std::hash<std::string>{}(soup.name) % 1000003);
        int hitRays = 0;
        int failures = 0;
        for (int r = 0; r < soup.rays; ++r, ++rays) {
            Probe p = r % 97 == 0 ? oddProbe(tree.triangles[0].origin, r / 97)
                                  : makeProbe(tree.triangles, lo, hi, r % 7, random);
            Reference ref;
            // Runs over the tree's own triangles rather than the soup's, because ties are decided
            // by tree order and the build may reorder the list.
            for (const SceneTriangle& t : tree.triangles) {
                if (const std::optional<double> hit = intersectTriangle(t, p.o, p.d, kUnboundedRay)) {
                    ref.hits.emplace_back(*hit, t.face);
                }
            }
            const std::optional<RayHit> nearest = ref.nearest(kUnboundedRay);
            if (nearest) ++hitRays;
            // For odd r the nearest face is excluded, so the any-hit query has to look past the
            // first surface it would meet.
            if (p.excluded == kNoFace && nearest) p.excluded = r % 2 ? nearest->face : kNoFace;
            // Bounds at the nearest hit, just past it, anywhere, and at the
            // smallest distance a hit may have.
            switch ((r / 7) % 4) {
                // Dividing r by 7 first decouples the bound from the ray family, so 28 consecutive
                // rays pair each family with each kind of bound. At exactly the nearest t no hit
                // may be reported; one double above it, that hit must appear.
                case 0: p.finite = nearest ? nearest->t : 1.0; break;
                case 1: p.finite = nearest ? std::nextafter(nearest->t, kUnboundedRay) : 1.0; break;
                case 2: p.finite = uniform(random, 0.0, hi.x - lo.x); break;
                default: p.finite = 1e-5 * (1 + r % 3); break;
            }
            for (const RayBuild& build : builds) {
                for (const double bound : {kUnboundedRay, p.finite}) {
                    for (const int excluded : {kNoFace, p.excluded}) {
                        const bool expected = ref.any(excluded, bound);
                        // Only mismatches raise the counter, and only the first five per soup
                        // print a message, so a broken build does not flood the log. The check
                        // after the loop still reports the full number.
                        if (build.any(tree, p.o, p.d, excluded, bound) != expected && ++failures <= 5) {
                            // The copy carries the exclusion used in this query, which may differ
                            // from the one stored in p.
                            Probe q = p;
                            q.excluded = excluded;
                            ADD_FAILURE() << soup.name << ", " << build.name << ": "
                                          << describe(q, expected ? "missed hit" : "false hit", bound);
                        }
                    }
                    const std::optional<RayHit> expected = ref.nearest(bound);
                    const std::optional<RayHit> got = build.nearest(tree, p.o, p.d, bound);
                    // Two misses agree; two hits must match in t exactly and in face, which also
                    // checks how ties are resolved.
                    const bool same = got.has_value() == expected.has_value() &&
                                      (!got || (got->t == expected->t && got->face == expected->face));
                    if (!same && ++failures <= 5) {
                        ADD_FAILURE() << soup.name << ", " << build.name << ": "
                                      << describe(p, "nearest differs", bound) << " got "
                                      << (got ? got->t : -1.0) << " face " << (got ? got->face : kNoFace)
                                      << ", expected " << (expected ? expected->t : -1.0) << " face "
                                      << (expected ? expected->face : kNoFace);
                    }
                }
            }
        }
        EXPECT_EQ(failures, 0) << soup.name;
        // Without this a soup whose rays all missed would pass trivially; of 25000 rays more than
        // 5000 must hit.
        EXPECT_GT(hitRays, soup.rays / 5) << soup.name;  // hits are exercised, not just misses
    }
    EXPECT_GE(rays, 100000);
}

}  // namespace
}  // namespace vantero
