/*
 * Finds how much of a module sees the sun by sending rays from a grid of points on its face
 * through the scene's triangle tree and counting those that meet nothing. A coarse grid comes
 * first, and a finer one follows on request when the coarse result is mixed. A cheaper test sweeps
 * the module's bounding box towards the sun and can rule out shading without rays. The point grids
 * are cached in the face through a mutable map, so threads sharing a scene need them filled
 * beforehand.
 */
#include "engine/irradiance/sunlit_share.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vantero {

namespace {

inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

constexpr int kStackSize = 128;
constexpr int kFineGrid = 16;

int unshadowedCount(const ShadingScene& scene, const std::vector<Vec3>& points, const RayDirection& sun, int face) {
    int lit = 0;
    for (const Vec3& p : points) {
        if (!isPointShadowed(scene, p, sun, face)) ++lit;
    }
    return lit;
}

// Overlap of a box with the module box swept along d for t ≥ 0.
bool sweptBoxOverlaps(const Vec3& boxMin, const Vec3& boxMax, const Vec3& bmin, const Vec3& bmax, const Vec3& d) {
    double tEnter = 0.0;
    double tExit = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // lo to hi is the range of shifts along this axis at which the two boxes overlap. A box
        // from 10 to 12 and a module from 0 to 2 give 8 to 12; with a direction component of 0.5
        // that is t from 16 to 24. The boxes meet if the t ranges of all axes share a value.
        double lo = axisOf(boxMin, axis) - axisOf(bmax, axis);
        double hi = axisOf(boxMax, axis) - axisOf(bmin, axis);
        const double dc = axisOf(d, axis);
        if (dc != 0.0 && std::fabs(dc) >= 1e-12) {
            lo /= dc;
            hi /= dc;
            // A negative component swaps the two ends, hence min and max. As tEnter starts at 0, a
            // box wholly behind the module ends with a negative tExit and is rejected.
            tEnter = std::max(tEnter, std::min(lo, hi));
            tExit = std::min(tExit, std::max(lo, hi));
            if (tExit < tEnter - 1e-8) return false;
        } else if (lo > 1e-8 || hi < -1e-8) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::vector<Vec3>& faceSamplePoints(const SceneFace& face, int n) {
    if (n < 1 || face.points.size() < 4) throw std::invalid_argument("faceSamplePoints needs a quadrilateral and n >= 1");
    const auto cached = face.samplePointCache.find(n);
    if (cached != face.samplePointCache.end()) return cached->second;
    const Vec3& p0 = face.points[0];
    const Vec3 e1{face.points[1].x - p0.x, face.points[1].y - p0.y, face.points[1].z - p0.z};
    const Vec3 e3{face.points[3].x - p0.x, face.points[3].y - p0.y, face.points[3].z - p0.z};
    std::vector<Vec3> points;
    points.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Cell centres keep the points off the module's edges: n = 2 gives 0.25 and 0.75.
        const double a = (i + 0.5) / n;
        for (int k = 0; k < n; ++k) {
            const double b = (k + 0.5) / n;
            points.push_back({p0.x + e1.x * a + e3.x * b, p0.y + e1.y * a + e3.y * b, p0.z + e1.z * a + e3.z * b});
        }
    }
    // References into a std::map survive later insertions, so a grid handed out stays valid when
    // another size is added.
    return face.samplePointCache.emplace(n, std::move(points)).first->second;
}

bool isPointShadowed(const ShadingScene& scene, const Vec3& point, const Vec3& direction, int excludedFace,
                     double maxDistance) {
    if (!scene.triangleTree.present()) return false;
    return anyRayHit(scene.triangleTree, point, direction, excludedFace, maxDistance);
}

bool isPointShadowed(const ShadingScene& scene, const Vec3& point, const RayDirection& direction, int excludedFace,
                     double maxDistance) {
    if (!scene.triangleTree.present()) return false;
    return anyRayHit(scene.triangleTree, point, direction, excludedFace, maxDistance);
}

double moduleSunFraction(const ShadingScene& scene, const SceneFace& face, const Vec3& sun, int n, bool refine) {
    return moduleSunFraction(scene, face, RayDirection(sun), n, refine);
}

double moduleSunFraction(const ShadingScene& scene, const SceneFace& face, const RayDirection& sun, int n,
                         bool refine) {
    if (sun.d.z <= 0.0) return 0.0;
    const std::vector<Vec3>& coarse = faceSamplePoints(face, n);
    const double share = static_cast<double>(unshadowedCount(scene, coarse, sun, face.index)) /
                         static_cast<double>(coarse.size());
    // Only mixed results are refined: with n = 2 these are 0.25, 0.5 and 0.75. A coarse 0 or 1 is
    // final, even if the finer grid would find a small shadow.
    if (refine && share > 0.0 && share < 1.0) {
        const std::vector<Vec3>& fine = faceSamplePoints(face, kFineGrid);
        return static_cast<double>(unshadowedCount(scene, fine, sun, face.index)) / static_cast<double>(fine.size());
    }
    return share;
}

bool mayShadeModule(const ShadingScene& scene, const SceneFace& face, const Vec3& sun) {
    const BvhTree& tree = scene.triangleTree;
    if (!tree.present() || face.points.empty()) return false;
    Vec3 bmin = face.points[0];
    Vec3 bmax = face.points[0];
    for (const Vec3& p : face.points) {
        bmin = {std::min(bmin.x, p.x), std::min(bmin.y, p.y), std::min(bmin.z, p.z)};
        bmax = {std::max(bmax.x, p.x), std::max(bmax.y, p.y), std::max(bmax.z, p.z)};
    }
    const Vec3& n = face.normal;
    const double offset = dot(face.points[0], n);
    // The plane test below holds only for rays that leave on the front side; otherwise any
    // triangle in the swept path counts.
    const bool inFront = dot(n, sun) > 1e-10;

    // Each inner node removes one entry and adds two, so the stack grows by one per level and the
    // tree's depth has to stay below kStackSize.
    int stack[kStackSize];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const BvhNode& node = tree.nodes[static_cast<std::size_t>(stack[--top])];
        if (!sweptBoxOverlaps(node.boxMin, node.boxMax, bmin, bmax, sun)) continue;
        if (!node.isLeaf()) {
            stack[top++] = node.right;
            stack[top++] = node.left;
            continue;
        }
        for (int i = node.first, end = node.first + node.count; i < end; ++i) {
            const SceneTriangle& t = tree.triangles[static_cast<std::size_t>(i)];
            if (t.face == face.index) continue;
            // A leaf may hold triangles far off the swept path.
            if (!sweptBoxOverlaps(t.boxMin, t.boxMax, bmin, bmax, sun)) continue;
            if (!inFront) return true;
            const Vec3 b{t.origin.x + t.edge1.x, t.origin.y + t.edge1.y, t.origin.z + t.edge1.z};
            const Vec3 c{t.origin.x + t.edge2.x, t.origin.y + t.edge2.y, t.origin.z + t.edge2.z};
            // Rays leaving the front climb away from the module's plane, so a triangle with no
            // corner above that plane cannot be hit. The 1e-10 absorbs rounding for coplanar
            // neighbours.
            if (dot(t.origin, n) > offset + 1e-10 || dot(b, n) > offset + 1e-10 || dot(c, n) > offset + 1e-10) {
                return true;
            }
        }
    }
    return false;
}

void fillSamplePoints(const SceneFace& face) {
    // A new grid size used by threads on a shared scene has to be added here too.
    for (const int n : {2, 4, kFineGrid}) faceSamplePoints(face, n);
}

}  // namespace vantero
