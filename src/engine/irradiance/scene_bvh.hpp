#pragma once
// Triangles of the shading scene and the bounding-volume tree the ray tests
// run on. Coordinates are metres in the scene frame: x east, y north, z up.
// A ray is origin o and direction d; distances t count in multiples of d
// (metres for a unit d), the hit point is o + t · d.
#include <limits>
#include <optional>
#include <vector>

#include "planner/vec3.hpp"

namespace vantero {

inline constexpr double kUnboundedRay = std::numeric_limits<double>::infinity();
// Face index meaning "exclude nothing".
inline constexpr int kNoFace = -1;

struct SceneTriangle {
    int face = kNoFace;  // index of the owning face in ShadingScene::faces; compared only for identity
    Vec3 origin;         // first vertex a
    Vec3 edge1;          // b − a
    Vec3 edge2;          // c − a
    Vec3 boxMin;
    Vec3 boxMax;
};

// A node of the flat tree. A leaf holds the triangles [first, first + count)
// of BvhTree::triangles and has no left child (left < 0).
struct BvhNode {
    Vec3 boxMin;
    Vec3 boxMax;
    int left = -1;
    int right = -1;
    int first = 0;
    int count = 0;

    bool isLeaf() const { return left < 0; }
};

// Nodes and triangles in two contiguous arrays; the root is nodes[0]. An
// empty tree stands for "no tree" and is never hit.
struct BvhTree {
    std::vector<BvhNode> nodes;
    std::vector<SceneTriangle> triangles;  // in leaf order

    bool present() const { return !nodes.empty(); }
};

inline constexpr int kBvhLeafSize = 8;

SceneTriangle initSceneTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int face);

// Splits on the longest box axis (x before y before z on equal extents) at
// the median of the box centres; equal centres keep the order of the input
// list, so the same triangles always give the same tree. Leaves hold at most
// eight triangles. No triangles give an empty tree.
BvhTree buildBvhNode(std::vector<SceneTriangle> triangles);

// Slab test of the segment 0 ≤ t ≤ maxDistance against the node's box; on
// an axis the ray runs parallel to, 1e-7 m of tolerance.
bool rayHitsBox(const BvhNode& node, const Vec3& o, const Vec3& d, double maxDistance);
// Möller–Trumbore, both sides count, edges included; a hit needs
// 1e-5 < t < maxDistance, and triangles with |det| < 1e-10 are never hit.
std::optional<double> intersectTriangle(const SceneTriangle& triangle, const Vec3& o, const Vec3& d,
                                        double maxDistance);

// True when some triangle of a face other than excludedFace is hit within
// maxDistance. Stops at the first hit.
bool anyRayHit(const BvhTree& tree, const Vec3& o, const Vec3& d, int excludedFace = kNoFace,
               double maxDistance = kUnboundedRay);

struct RayHit {
    int face = kNoFace;
    double t = 0.0;
};
// The nearest hit strictly before maxDistance; of equally near triangles the
// first in tree order wins. No face is excluded.
std::optional<RayHit> nearestHit(const BvhTree& tree, const Vec3& o, const Vec3& d,
                                 double maxDistance = kUnboundedRay);

}  // namespace vantero
