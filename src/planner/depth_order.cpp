/*
 * Turns scene faces into polygons, sorts them into a tree of splitting planes and walks that tree
 * so that farther polygons come before nearer ones. Each node takes its plane from the first
 * polygon of its list, and classify spreads the list over the node, its front and its back. The
 * tree does not depend on the view, so one build serves walks for different directions. Building,
 * walking and freeing use explicit stacks instead of recursion.
 */
#include "planner/depth_order.hpp"

#include <utility>

namespace vantero {

namespace {

// Distances within this band count as on the plane, so rounding at a shared edge does not cut thin
// slivers off a neighbour.
constexpr double kPlaneTolerance = 1e-6;

// Sums the cross products of the fan around p[0], so three collinear corners at the start do not
// spoil the normal. Fewer than three points leave the sum at zero.
Vec3 splitterNormal(const std::vector<Vec3>& p) {
    Vec3 sum;
    for (std::size_t j = 1; j + 1 < p.size(); ++j) sum = sum + crossVec3(p[j] - p[0], p[j + 1] - p[0]);
    return normalizeVec3(sum);
}

struct Lists {
    std::vector<ViewPolygon> front;
    std::vector<ViewPolygon> back;
};

void classify(ViewPolygon&& polygon, const Vec3& point, const Vec3& normal, DepthSortNode& node, Lists& lists) {
    const std::vector<Vec3>& v = polygon.vertices;
    std::vector<double> d(v.size());
    bool anyFront = false;
    bool anyBack = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        d[i] = dotVec3(v[i] - point, normal);
        if (d[i] > kPlaneTolerance) anyFront = true;
        if (d[i] < -kPlaneTolerance) anyBack = true;
    }
    // Coplanar polygons stay in the node whichever way they face. A flat splitter lands here
    // itself, which takes it out of the lists handed on. With a zero normal every finite distance
    // is 0 and the whole list stays here.
    if (!anyFront && !anyBack) {
        node.polygons.push_back(std::move(polygon));
        return;
    }
    if (!anyBack) {
        lists.front.push_back(std::move(polygon));
        return;
    }
    if (!anyFront) {
        lists.back.push_back(std::move(polygon));
        return;
    }
    ViewPolygon frontPiece{polygon.face, {}};
    ViewPolygon backPiece{polygon.face, {}};
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = (i + 1) % n;
        // A vertex on the plane goes to both pieces, so an edge that ends there needs no computed
        // cut.
        if (d[i] >= -kPlaneTolerance) frontPiece.vertices.push_back(v[i]);
        if (d[i] <= kPlaneTolerance) backPiece.vertices.push_back(v[i]);
        const bool crosses = (d[i] > kPlaneTolerance && d[k] < -kPlaneTolerance) ||
                             (d[i] < -kPlaneTolerance && d[k] > kPlaneTolerance);
        if (crosses) {
            // Distances 3 and -1 give 3 / (3 + 1) = 0.75, three quarters of the way to v[k]. The
            // signs differ, so the divisor cannot be zero. Both pieces get the same point and meet
            // without a gap.
            const Vec3 cut = v[i] + (v[k] - v[i]) * (d[i] / (d[i] - d[k]));
            frontPiece.vertices.push_back(cut);
            backPiece.vertices.push_back(cut);
        }
    }
    // Fewer than three vertices enclose no area.
    if (frontPiece.vertices.size() >= 3) lists.front.push_back(std::move(frontPiece));
    if (backPiece.vertices.size() >= 3) lists.back.push_back(std::move(backPiece));
}

}  // namespace

DepthSortNode::~DepthSortNode() {
    std::vector<std::unique_ptr<DepthSortNode>> pending;
    if (front) pending.push_back(std::move(front));
    if (back) pending.push_back(std::move(back));
    while (!pending.empty()) {
        // This node dies at the end of the pass with both children already moved out, so its own
        // destructor finds nothing left to free.
        std::unique_ptr<DepthSortNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->front) pending.push_back(std::move(node->front));
        if (node->back) pending.push_back(std::move(node->back));
    }
}

std::vector<ViewPolygon> buildViewPolygons(const std::vector<ViewFace>& faces) {
    std::vector<ViewPolygon> polygons;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const ViewFace& face = faces[f];
        if (face.kind == "wall" || face.kind == "module") {
            polygons.push_back({f, face.vertices});
            continue;
        }
        // Each t holds three indices into face.vertices.
        for (const auto& t : triangulateFace(face.vertices)) {
            polygons.push_back({f, {face.vertices[t[0]], face.vertices[t[1]], face.vertices[t[2]]}});
        }
    }
    return polygons;
}

std::unique_ptr<DepthSortNode> buildDepthSortNode(std::vector<ViewPolygon> polygons) {
    if (polygons.empty()) return nullptr;
    // Iterative, so a long chain of nested planes cannot exhaust the stack.
    struct Task {
        // The pointer that will own the finished node. It lies in root or inside a heap node, so
        // it stays valid when the task vector reallocates.
        std::unique_ptr<DepthSortNode>* slot;
        std::vector<ViewPolygon> list;
    };
    std::unique_ptr<DepthSortNode> root;
    std::vector<Task> tasks;
    tasks.push_back({&root, std::move(polygons)});
    while (!tasks.empty()) {
        Task task = std::move(tasks.back());
        tasks.pop_back();
        auto node = std::make_unique<DepthSortNode>();
        // Point and normal are copied into the node before classify moves this polygon away.
        const std::vector<Vec3>& splitter = task.list.front().vertices;
        node->point = splitter.empty() ? Vec3{} : splitter.front();
        node->normal = splitterNormal(splitter);
        Lists lists;
        for (ViewPolygon& polygon : task.list) classify(std::move(polygon), node->point, node->normal, *node, lists);
        // Ownership passes to the slot next, but the child tasks still need the node's address.
        DepthSortNode* raw = node.get();
        *task.slot = std::move(node);
        // Order of building does not change the tree's shape.
        if (!lists.front.empty()) tasks.push_back({&raw->front, std::move(lists.front)});
        if (!lists.back.empty()) tasks.push_back({&raw->back, std::move(lists.back)});
    }
    return root;
}

void polygonsBackToFront(const DepthSortNode* root, const Vec3& view,
                         const std::function<bool(const ViewPolygon&)>& visit) {
    if (!root) return;
    struct Step {
        const DepthSortNode* node;
        bool ownPolygons;  // false: the whole subtree
    };
    std::vector<Step> stack{{root, false}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (step.ownPolygons) {
            for (const ViewPolygon& polygon : step.node->polygons) {
                if (!visit(polygon)) return;
            }
            continue;
        }
        // Only the direction matters, not the plane's position. With view and normal both (0, 0,
        // 1), s is 1: the front side is nearer, so the back subtree is visited first.
        const double s = dotVec3(view, step.node->normal);
        const DepthSortNode* first = step.node->back.get();
        const DepthSortNode* last = step.node->front.get();
        if (!(s >= 0.0)) std::swap(first, last);  // viewer behind, also for NaN
        // Pushed in reverse: first subtree, own polygons, last subtree.
        if (last) stack.push_back({last, false});
        stack.push_back({step.node, true});
        if (first) stack.push_back({first, false});
    }
}

DepthSortTree::DepthSortTree(const std::vector<ViewFace>& faces) : root_(buildDepthSortNode(buildViewPolygons(faces))) {}

void DepthSortTree::backToFront(const Vec3& view, const std::function<bool(const ViewPolygon&)>& visit) const {
    polygonsBackToFront(root_.get(), view, visit);
}

std::vector<ViewPolygon> DepthSortTree::backToFront(const Vec3& view) const {
    std::vector<ViewPolygon> out;
    // Returns true each time, so the walk runs to its end and the list is complete.
    backToFront(view, [&out](const ViewPolygon& p) {
        out.push_back(p);
        return true;
    });
    return out;
}

}  // namespace vantero
