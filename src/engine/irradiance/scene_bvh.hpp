#pragma once
// Triangles of the shading scene and the bounding-volume tree the ray tests
// run on. Coordinates are metres in the scene frame: x east, y north, z up.
// A ray is origin o and direction d; distances t count in multiples of d
// (metres for a unit d), the hit point is o + t · d.
#include <cstdint>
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

// The ray loops read the tree in a second form: each inner node together
// with its descendants down to three levels flattened into one node of up
// to eight boxes, and each leaf's triangles in one packet of eight boxes.
// The boxes are floats, rounded outward and padded, so that a box does not
// reject a ray the triangle test would accept (scene_bvh_rays.cpp says how
// far that holds); the triangles themselves are always decided by
// intersectTriangle's arithmetic on BvhTree::triangles.
inline constexpr int kBoxLanes = 8;

// Boxes as structure of arrays, one lane per child or triangle. An unused
// lane holds an empty box (min above max), which no ray enters.
struct BvhBoxes {
    float min[3][kBoxLanes];  // [axis][lane]
    float max[3][kBoxLanes];
};

// Lane k refers to a wide node (≥ 0), a leaf (−1 − its packet) or nothing.
// Lanes run in tree order.
struct alignas(64) BvhWideNode {
    BvhBoxes boxes;
    std::int32_t child[kBoxLanes];
    std::uint8_t leafLanes;  // bit k set: lane k is a leaf
};

// The triangles of one leaf, in its list order: their boxes, and what the
// ray loops' plane filter reads (see scene_bvh_rays.cpp).
struct alignas(64) BvhLeafPacket {
    BvhBoxes boxes;
    std::int32_t triangle[kBoxLanes];  // index into BvhTree::triangles; −1 for an unused lane
    std::int32_t face[kBoxLanes];
    double origin[3][kBoxLanes];  // the first vertex
    double normal[3][kBoxLanes];  // edge one × edge two, not normalised
    double slack[kBoxLanes];      // rounding bound per unit of ‖s‖₁ or ‖d‖₁
};

// Nodes and triangles in contiguous arrays, depth first; the root is
// nodes[0]. An empty tree stands for "no tree" and is never hit.
struct BvhTree {
    std::vector<BvhNode> nodes;
    std::vector<SceneTriangle> triangles;  // in leaf order
    std::vector<BvhWideNode> wideNodes;  // for the ray loops; the root is wideNodes[0]
    std::vector<BvhLeafPacket> leaves;   // for the ray loops, in tree order

    bool present() const { return !nodes.empty(); }
};

// A ray direction with what every box test of the ray reuses, worked out
// once per ray; sun rays share one for all points of an hour.
struct RayDirection {
    Vec3 d;
    float inverse[3] = {0.0f, 0.0f, 0.0f};  // 1 / d in floats; 0 on parallel axes
    bool negative[3] = {false, false, false};
    unsigned parallelAxes = 0;  // bit i set: |d_i| < 1e-12, the box test treats the ray as parallel to axis i
    bool floatBoxes = false;    // no parallel axis, and d fits floats: inverse holds the reciprocals

    RayDirection() = default;
    explicit RayDirection(const Vec3& direction);
};

inline constexpr int kBvhLeafSize = 8;

SceneTriangle initSceneTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int face);

// Splits on the longest box axis (x before y before z on equal extents) at
// the median of the box centres; equal centres keep the order of the input
// list, so the same triangles always give the same tree. Leaves hold at most
// eight triangles. No triangles give an empty tree.
BvhTree buildBvhNode(std::vector<SceneTriangle> triangles);
// Fills wideNodes and leaves from nodes and triangles; buildBvhNode's last step.
void buildWideTree(BvhTree& tree);

// Slab test of the segment 0 ≤ t ≤ maxDistance against the node's box; on
// an axis the ray runs parallel to, 1e-7 m of tolerance.
bool rayHitsBox(const BvhNode& node, const Vec3& o, const Vec3& d, double maxDistance);
// Möller–Trumbore, both sides count, edges included; a hit needs
// 1e-5 < t < maxDistance, and triangles with |det| < 1e-10 are never hit.
std::optional<double> intersectTriangle(const SceneTriangle& triangle, const Vec3& o, const Vec3& d,
                                        double maxDistance);

// True when some triangle of a face other than excludedFace is hit within
// maxDistance. Stops at the first hit; nearer boxes are searched first,
// which does not change the answer.
bool anyRayHit(const BvhTree& tree, const Vec3& o, const Vec3& d, int excludedFace = kNoFace,
               double maxDistance = kUnboundedRay);
bool anyRayHit(const BvhTree& tree, const Vec3& o, const RayDirection& d, int excludedFace = kNoFace,
               double maxDistance = kUnboundedRay);

struct RayHit {
    int face = kNoFace;
    double t = 0.0;
};
// The nearest hit strictly before maxDistance; of equally near triangles the
// first in tree order wins. No face is excluded.
std::optional<RayHit> nearestHit(const BvhTree& tree, const Vec3& o, const Vec3& d,
                                 double maxDistance = kUnboundedRay);
std::optional<RayHit> nearestHit(const BvhTree& tree, const Vec3& o, const RayDirection& d,
                                 double maxDistance = kUnboundedRay);

}  // namespace vantero
