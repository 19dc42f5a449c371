#pragma once
// Back-to-front order of a 3D scene's polygons for any view direction, by a
// binary space partitioning tree, so the 3D view paints without a depth
// buffer.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "planner/geometry_kit.hpp"

namespace vantero {

// One face of the scene as the view mesh sees it. Kinds are the scene's
// texts: "terrain", "roof", "wall", "module", "obstacle".
struct ViewFace {
    std::vector<Vec3> vertices;
    std::string kind;
};

// A whole face, one triangle of it, or a piece cut off by a splitting plane.
// `face` is the index of the owning face, kept through every cut.
struct ViewPolygon {
    std::size_t face = 0;
    std::vector<Vec3> vertices;
};

struct DepthSortNode {
    Vec3 point;
    Vec3 normal;  // unit; "front" is where it points
    std::vector<ViewPolygon> polygons;
    std::unique_ptr<DepthSortNode> front;
    std::unique_ptr<DepthSortNode> back;

    DepthSortNode() = default;
    DepthSortNode(const DepthSortNode&) = delete;
    DepthSortNode& operator=(const DepthSortNode&) = delete;
    // Frees the children without recursion: trees can be thousands deep.
    ~DepthSortNode();
};

// Walls and modules as whole polygons, every other face cut into triangles
// with triangulateFace; in face order. Throws what triangulateFace throws.
std::vector<ViewPolygon> buildViewPolygons(const std::vector<ViewFace>& faces);

// The tree over the polygons; nullptr for an empty list.
std::unique_ptr<DepthSortNode> buildDepthSortNode(std::vector<ViewPolygon> polygons);

// Calls visit for every polygon, farthest first, as seen from the side the
// view vector points to. visit returns false to stop the walk early.
void polygonsBackToFront(const DepthSortNode* root, const Vec3& view,
                         const std::function<bool(const ViewPolygon&)>& visit);

// The view mesh of one scene, built once and then only walked.
class DepthSortTree {
public:
    explicit DepthSortTree(const std::vector<ViewFace>& faces);
    void backToFront(const Vec3& view, const std::function<bool(const ViewPolygon&)>& visit) const;
    std::vector<ViewPolygon> backToFront(const Vec3& view) const;
    const DepthSortNode* root() const { return root_.get(); }

private:
    std::unique_ptr<DepthSortNode> root_;
};

}  // namespace vantero
