// The ray tree: the triangle record, the build of the tree and its exact
// box and triangle tests. The ray loops are in scene_bvh_rays.cpp.
#include "engine/irradiance/scene_bvh.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantero {

namespace {

// Inline arithmetic: the ray loops must not call out per operation.
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Narrows [tNear, tFar] by the stretch of the ray between each pair of planes: origin 0, direction
// 2 and planes at 4 and 6 give t from 2 to 3. Starting at 0 drops boxes behind the origin.
inline bool boxHit(const BvhNode& node, const Vec3& o, const Vec3& d, double maxDistance) {
    double tNear = 0.0;
    double tFar = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        const double dc = axisOf(d, axis);
        const double oc = axisOf(o, axis);
        const double lo = axisOf(node.boxMin, axis);
        const double hi = axisOf(node.boxMax, axis);
        // Dividing here could give 0/0 for an origin on a plane, so the origin's position alone
        // decides this axis.
        if (dc == 0.0 || std::fabs(dc) < 1e-12) {
            if (oc < lo - 1e-7 || oc > hi + 1e-7) return false;
            continue;
        }
        const double t1 = (lo - oc) / dc;
        const double t2 = (hi - oc) / dc;
        tNear = std::max(tNear, std::min(t1, t2));
        tFar = std::min(tFar, std::max(t1, t2));
        // Equality still passes, otherwise the box of an axis-aligned triangle, which has no
        // thickness, could never be hit.
        if (tFar < tNear) return false;
    }
    return true;
}

// The hit distance, or a negative value for a miss. NaN input misses.
// Every ray test decides its triangles with this arithmetic, through
// intersectTriangle.
inline double triangleHit(const SceneTriangle& tri, const Vec3& o, const Vec3& d, double maxDistance) {
    const Vec3 p = cross(d, tri.edge2);
    const double det = dot(tri.edge1, p);
    // Written as a negated comparison so that a NaN determinant also returns a miss; the later
    // range checks do the same.
    if (!(std::fabs(det) >= 1e-10)) return -1.0;
    const Vec3 s = sub(o, tri.origin);
    const double u = dot(s, p) / det;
    if (!(u >= -1e-9 && u <= 1.000000001)) return -1.0;
    const Vec3 q = cross(s, tri.edge1);
    const double w = dot(d, q) / det;
    if (!(w >= -1e-9 && u + w <= 1.000000001)) return -1.0;
    const double t = dot(tri.edge2, q) / det;
    // The lower limit keeps a ray that starts on a surface from hitting that surface.
    if (t > 1e-5 && t < maxDistance) return t;
    return -1.0;
}

// Sorts only the index list and leaves the triangles in place, so keys and input stay addressed by
// input index throughout the recursion.
struct Builder {
    const std::vector<SceneTriangle>& input;
    std::vector<int>& order;                 // input indices, sorted range by range
    std::array<std::vector<double>, 3> keys;  // box min + box max per axis
    std::vector<BvhNode>& nodes;

    // Needs a non-empty range, since the box starts from order[lo]. The node is appended before
    // its children, which puts the root at index 0.
    int build(int lo, int hi) {
        BvhNode node;
        node.boxMin = input[order[lo]].boxMin;
        node.boxMax = input[order[lo]].boxMax;
        for (int i = lo + 1; i < hi; ++i) {
            const SceneTriangle& t = input[order[i]];
            node.boxMin = {std::min(node.boxMin.x, t.boxMin.x), std::min(node.boxMin.y, t.boxMin.y),
                           std::min(node.boxMin.z, t.boxMin.z)};
            node.boxMax = {std::max(node.boxMax.x, t.boxMax.x), std::max(node.boxMax.y, t.boxMax.y),
                           std::max(node.boxMax.z, t.boxMax.z)};
        }
        // Kept as an index because the recursive calls append to nodes and may reallocate it,
        // which would invalidate a reference.
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(node);
        const int count = hi - lo;
        if (count <= kBvhLeafSize) {
            // A position in order, valid for the final triangle array because buildBvhNode copies
            // the triangles in that order.
            nodes[index].first = lo;
            nodes[index].count = count;
            return index;
        }
        const Vec3 extent = sub(node.boxMax, node.boxMin);
        const int axis = (extent.x >= extent.y && extent.x >= extent.z) ? 0 : (extent.y >= extent.z ? 1 : 2);
        const std::vector<double>& key = keys[axis];
        // The keys are twice the box centres, which sort alike. std::sort is not stable, so the
        // index comparison is what fixes the order of ties.
        std::sort(order.begin() + lo, order.begin() + hi, [&key](int a, int b) {
            if (key[a] != key[b]) return key[a] < key[b];
            return a < b;
        });
        // Splitting by count leaves neither half empty and bounds the depth even when all centres
        // coincide: 20 triangles become 10 and 10, then four leaves of 5.
        const int mid = lo + count / 2;
        const int left = build(lo, mid);
        const int right = build(mid, hi);
        nodes[index].left = left;
        nodes[index].right = right;
        return index;
    }
};

}  // namespace

SceneTriangle initSceneTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int face) {
    SceneTriangle t;
    t.face = face;
    t.origin = a;
    t.edge1 = sub(b, a);
    t.edge2 = sub(c, a);
    // Taken from the vertices themselves, as origin plus edge could differ by rounding.
    t.boxMin = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})};
    t.boxMax = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})};
    return t;
}

BvhTree buildBvhNode(std::vector<SceneTriangle> triangles) {
    BvhTree tree;
    const int n = static_cast<int>(triangles.size());
    if (n == 0) return tree;
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    // Only an estimate: 40 triangles reserve 13 nodes but halve down to 8 leaves of 5, which makes
    // 15 nodes.
    tree.nodes.reserve(static_cast<std::size_t>(2 * (n / kBvhLeafSize) + 3));
    Builder builder{triangles, order, {}, tree.nodes};
    for (int axis = 0; axis < 3; ++axis) {
        builder.keys[axis].resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const SceneTriangle& t = triangles[static_cast<std::size_t>(i)];
            builder.keys[axis][static_cast<std::size_t>(i)] = axisOf(t.boxMin, axis) + axisOf(t.boxMax, axis);
        }
    }
    builder.build(0, n);
    tree.triangles.reserve(static_cast<std::size_t>(n));
    // Must follow the build, when order is final, so that each leaf's range is contiguous.
    for (const int i : order) tree.triangles.push_back(triangles[static_cast<std::size_t>(i)]);
    // Reads the finished nodes and the reordered triangles, so it has to come last.
    buildWideTree(tree);
    return tree;
}

bool rayHitsBox(const BvhNode& node, const Vec3& o, const Vec3& d, double maxDistance) {
    return boxHit(node, o, d, maxDistance);
}

std::optional<double> intersectTriangle(const SceneTriangle& triangle, const Vec3& o, const Vec3& d,
                                        double maxDistance) {
    const double t = triangleHit(triangle, o, d, maxDistance);
    // An accepted distance exceeds 1e-5, so a negative value can only mean a miss.
    if (t < 0.0) return std::nullopt;
    return t;
}

}  // namespace vantero
