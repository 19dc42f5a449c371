// The two ray loops, anyRayHit and nearestHit, and the second form of the
// tree they run on: up to eight padded float boxes per node, tested side by
// side, with every triangle decided by intersectTriangle, so the answers are
// those of a test of every triangle.
//
// Why the pruning is conservative. Each box is padded by 0.1 mm plus a
// millionth of its largest coordinate, then rounded outward to floats. The
// pad covers the 1e-9 barycentric slack of the triangle test (a hit may lie
// some 3e-9 edge lengths outside its triangle) and the rounding of the ray
// origin to float, at most 6.1e-5 m while every origin coordinate is below
// 2048 m in magnitude, and the triangle test's own rounding of where the
// ray crosses the triangle, which stays far below it except for nearly
// degenerate triangles met at a grazing angle from kilometres away; along
// the ray the box tests add a millionth of the distance for that rounding
// (kBoundSlack). The float slab test follows Ize, "Robust BVH Ray
// Traversal" (JCGT 2013): with exact float planes and origin, scaling the
// exit distance by 1 + 2γ (γ for the four roundings of the plane distance
// and the reciprocal) never rejects a box the ray meets. Rays with an
// origin coordinate beyond 2048 m, or with a direction component below
// 1e-12 (which the tree's box test treats as parallel, with 1e-7 m of
// tolerance), or with a component that is not a finite float, run the same
// loops with the box test in doubles.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "engine/irradiance/scene_bvh.hpp"
#include "engine/irradiance/scene_bvh_builds.hpp"

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define VANTERO_RAY_AVX 1
#include <emmintrin.h>
#else
#define VANTERO_RAY_AVX 0
#endif

namespace vantero {

namespace {

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Deep enough for any tree: a wide node spans up to three levels of a tree
// whose levels halve the triangle count, and pushes at most eight entries.
constexpr int kStackSize = 256;
constexpr std::int32_t kNoChild = std::numeric_limits<std::int32_t>::min();

constexpr double kPadMetres = 1e-4;
constexpr double kPadRelative = 1e-6;
constexpr double kFloatOriginLimit = 2048.0;
// 1 + 2γ₄ is 1.00000048 (γ₄ = 4u / (1 − 4u), u = 2⁻²⁴); rounded up with room.
constexpr float kExitScale = 1.000001f;
// 2γ₅ = 1.1e-15 (see the plane filter), with room.
constexpr double kPlaneSlack = 2e-15;
// The box tests stretch the segment by a millionth: seen from afar, a
// nearly degenerate triangle's t is off by a few 1e-7 of t, and such a hit
// must not fall behind the end of the segment the boxes are tested for.
constexpr double kBoundSlack = 1.0 + 1e-6;
// nearestHit drops a pending box whose entry lies beyond that stretched
// bound by more than either box test's rounding.
constexpr double kEntrySlack = 1.0 + 1e-6;

// Beyond the float range, infinity (the conversion itself would be undefined).
float floatBelow(double v) {
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
float floatAbove(double v) {
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// ---- Building the second form ----

void setEmptyLane(BvhBoxes& boxes, int lane) {
    for (int axis = 0; axis < 3; ++axis) {
        boxes.min[axis][lane] = std::numeric_limits<float>::max();
        boxes.max[axis][lane] = -std::numeric_limits<float>::max();
    }
}

void setPaddedLane(BvhBoxes& boxes, int lane, const Vec3& lo, const Vec3& hi) {
    const double largest = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                     std::fabs(hi.y), std::fabs(hi.z)});
    const double pad = kPadMetres + kPadRelative * largest;
    for (int axis = 0; axis < 3; ++axis) {
        boxes.min[axis][lane] = floatBelow(axisOf(lo, axis) - pad);
        boxes.max[axis][lane] = floatAbove(axisOf(hi, axis) + pad);
    }
}

struct WideBuilder {
    BvhTree& tree;
    std::vector<int> height;  // binary levels from each node down to its deepest leaf

    const BvhNode& node(int index) const { return tree.nodes[static_cast<std::size_t>(index)]; }

    int measure(int index) {
        const BvhNode& n = node(index);
        const int h = n.isLeaf() ? 0 : 1 + std::max(measure(n.left), measure(n.right));
        height[static_cast<std::size_t>(index)] = h;
        return h;
    }

    // The lanes of the wide node for binary node `index`: its descendants
    // `span` levels down (a leaf stops early), in tree order. The first span
    // takes the height modulo three, so that the wide nodes below span three
    // whole levels and fill their eight lanes.
    std::int32_t build(int index) {
        int members[kBoxLanes];
        int count = 0;
        members[count++] = index;
        const int h = height[static_cast<std::size_t>(index)];
        const int span = h == 0 ? 0 : (h - 1) % 3 + 1;
        for (int level = 0; level < span; ++level) {
            int next[kBoxLanes];
            int n = 0;
            for (int k = 0; k < count; ++k) {
                const BvhNode& m = node(members[k]);
                if (m.isLeaf()) {
                    next[n++] = members[k];
                } else {
                    next[n++] = m.left;
                    next[n++] = m.right;
                }
            }
            std::copy(next, next + n, members);
            count = n;
        }
        const std::int32_t self = static_cast<std::int32_t>(tree.wideNodes.size());
        tree.wideNodes.emplace_back();
        BvhWideNode wide{};
        for (int lane = 0; lane < kBoxLanes; ++lane) {
            wide.child[lane] = kNoChild;
            if (lane >= count) {
                setEmptyLane(wide.boxes, lane);
                continue;
            }
            const BvhNode& member = node(members[lane]);
            setPaddedLane(wide.boxes, lane, member.boxMin, member.boxMax);
            wide.child[lane] = member.isLeaf() ? addLeaf(member) : build(members[lane]);
            if (member.isLeaf()) wide.leafLanes = static_cast<std::uint8_t>(wide.leafLanes | (1u << lane));
        }
        tree.wideNodes[static_cast<std::size_t>(self)] = wide;
        return self;
    }

    std::int32_t addLeaf(const BvhNode& leaf) {
        BvhLeafPacket packet{};
        for (int lane = 0; lane < kBoxLanes; ++lane) {
            packet.triangle[lane] = -1;
            packet.face[lane] = kNoFace;
            if (lane >= leaf.count) {
                setEmptyLane(packet.boxes, lane);
                continue;
            }
            const int i = leaf.first + lane;
            const SceneTriangle& t = tree.triangles[static_cast<std::size_t>(i)];
            packet.triangle[lane] = i;
            packet.face[lane] = t.face;
            setPaddedLane(packet.boxes, lane, t.boxMin, t.boxMax);
            const Vec3 n = cross(t.edge1, t.edge2);
            const double m = (std::fabs(t.edge1.x) + std::fabs(t.edge1.y) + std::fabs(t.edge1.z)) *
                             (std::fabs(t.edge2.x) + std::fabs(t.edge2.y) + std::fabs(t.edge2.z));
            for (int axis = 0; axis < 3; ++axis) {
                packet.origin[axis][lane] = axisOf(t.origin, axis);
                packet.normal[axis][lane] = axisOf(n, axis);
            }
            packet.slack[lane] = kPlaneSlack * m;
        }
        tree.leaves.push_back(packet);
        return -static_cast<std::int32_t>(tree.leaves.size());  // −1 − its index
    }
};

// ---- Box tests of eight lanes ----

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));

inline unsigned laneBits(const Int4& in) {
#if VANTERO_RAY_AVX
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(in)));
#else
    return static_cast<unsigned>((in[0] & 1) | (in[1] & 2) | (in[2] & 4) | (in[3] & 8));
#endif
}
inline unsigned laneBits(const Int8& in) {
    Int4 half[2];
    std::memcpy(half, &in, sizeof half);
    return laneBits(half[0]) | (laneBits(half[1]) << 4);
}

// The per-ray values of the box tests, in vectors of V (four floats for
// SSE, eight for AVX).
template <class V>
struct RayBoxes {
    static constexpr int kWidth = sizeof(V) / sizeof(float);

    const RayDirection& dir;
    double origin[3];
    V originFloat[3];
    V inverse[3];
    std::size_t nearRow[3];  // offsets into BvhBoxes of the planes the ray enters and leaves by
    std::size_t farRow[3];
    bool useFloat;
    double bound;  // the far end of the segment the boxes are tested for
    V exit;        // bound as the float test takes it

    RayBoxes(const Vec3& o, const RayDirection& d, double maxDistance) : dir(d), origin{o.x, o.y, o.z} {
        setBound(maxDistance);
        useFloat = d.floatBoxes && std::fabs(o.x) < kFloatOriginLimit && std::fabs(o.y) < kFloatOriginLimit &&
                   std::fabs(o.z) < kFloatOriginLimit;
        for (int axis = 0; axis < 3; ++axis) {
            originFloat[axis] = V{} + static_cast<float>(origin[axis]);
            inverse[axis] = V{} + d.inverse[axis];
            const std::size_t row = sizeof(float) * kBoxLanes * static_cast<std::size_t>(axis);
            nearRow[axis] = (d.negative[axis] ? offsetof(BvhBoxes, max) : offsetof(BvhBoxes, min)) + row;
            farRow[axis] = (d.negative[axis] ? offsetof(BvhBoxes, min) : offsetof(BvhBoxes, max)) + row;
        }
    }

    [[gnu::always_inline]] void setBound(double maxDistance) {
        bound = maxDistance * kBoundSlack;
        exit = V{} + floatAbove(bound);
    }

    // Bit k set when lane k's box meets the segment 0 ≤ t ≤ bound; tNear[k]
    // then holds a distance not beyond the entry.
    [[gnu::always_inline]] unsigned hits(const BvhBoxes& b, float tNear[kBoxLanes]) const {
        if (useFloat) return hitsFloat(b, tNear);
        return hitsDouble(b, tNear);
    }

    [[gnu::always_inline]] unsigned hitsFloat(const BvhBoxes& b, float tNear[kBoxLanes]) const {
        const char* base = reinterpret_cast<const char*>(&b);
        unsigned bits = 0;
        for (int h = 0; h < kBoxLanes / kWidth; ++h) {
            const std::size_t part = sizeof(V) * static_cast<std::size_t>(h);
            V enter = V{};
            V leave = exit;
            for (int axis = 0; axis < 3; ++axis) {
                V nearPlane;
                V farPlane;
                std::memcpy(&nearPlane, base + nearRow[axis] + part, sizeof nearPlane);
                std::memcpy(&farPlane, base + farRow[axis] + part, sizeof farPlane);
                const V t0 = (nearPlane - originFloat[axis]) * inverse[axis];
                const V t1 = (farPlane - originFloat[axis]) * inverse[axis];
                enter = enter < t0 ? t0 : enter;
                leave = t1 < leave ? t1 : leave;
            }
            leave *= V{} + kExitScale;
            std::memcpy(tNear + kWidth * h, &enter, sizeof enter);
            bits |= laneBits(enter <= leave) << (kWidth * h);
        }
        return bits;
    }

    // The same test in doubles, in the division form of the tree's box
    // test, with its parallel axes.
    unsigned hitsDouble(const BvhBoxes& b, float tNear[kBoxLanes]) const {
        const double d[3] = {dir.d.x, dir.d.y, dir.d.z};
        unsigned mask = 0;
        for (int lane = 0; lane < kBoxLanes; ++lane) {
            // The division form would turn an unused lane's inverted box
            // into a box of everything.
            if (!(b.min[0][lane] <= b.max[0][lane])) continue;
            double enter = 0.0;
            double leave = bound;
            bool in = true;
            for (int axis = 0; axis < 3 && in; ++axis) {
                const double lo = b.min[axis][lane];
                const double hi = b.max[axis][lane];
                if (dir.parallelAxes & (1u << axis)) {
                    in = !(origin[axis] < lo - 1e-7 || origin[axis] > hi + 1e-7);
                    continue;
                }
                const double t1 = (lo - origin[axis]) / d[axis];
                const double t2 = (hi - origin[axis]) / d[axis];
                enter = std::max(enter, std::min(t1, t2));
                leave = std::min(leave, std::max(t1, t2));
            }
            if (in && enter <= leave) {
                mask |= 1u << lane;
                tNear[lane] = floatBelow(enter);
            }
        }
        return mask;
    }
};

// ---- The plane filter ----
//
// Most triangles whose boxes a ray meets lie in the plane the ray starts
// on (its own module and the modules beside it) or behind it (the roof
// under the modules), and intersectTriangle rejects them for t ≤ 1e-5. The
// filter finds them four or eight at a time: with N = e1 × e2 stored per
// lane and s = o − a as intersectTriangle forms it, T = s · N and D = d · N
// are its t numerator e2 · (s × e1) and its det e1 · (d × e2) negated, up
// to the rounding of both sides' triple products, at most 2γ₅ ‖s‖₁ ‖e1‖₁
// ‖e2‖₁ for T and the same with ‖d‖₁ for D (γₙ = nε / (1 − nε), ε = 2⁻⁵³).
// A lane is rejected only when D has a certain sign and, with the worst of
// those errors, t = T / −D stays below 0.98e-5: then intersectTriangle's t
// is below 1e-5 too, whatever its own roundings. The 2 % covers the
// roundings of the comparison.

using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Mask2 = std::int64_t __attribute__((vector_size(16)));

// The sign bits of a comparison of two or four doubles.
template <class M>
inline unsigned doubleLaneBits(const M& in) {
    Mask2 half[sizeof(M) / sizeof(Mask2)];
    std::memcpy(half, &in, sizeof half);
    unsigned bits = 0;
    for (std::size_t k = 0; k < sizeof(M) / sizeof(Mask2); ++k) {
#if VANTERO_RAY_AVX
        bits |= static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(half[k]))) << (2 * k);
#else
        bits |= static_cast<unsigned>((half[k][0] & 1) | (half[k][1] & 2)) << (2 * k);
#endif
    }
    return bits;
}

// Bit k set when intersectTriangle surely rejects lane k's triangle for
// t ≤ 1e-5. W holds two or four doubles.
template <class W>
[[gnu::always_inline]] inline unsigned surelyNotAhead(const BvhLeafPacket& leaf, const Vec3& o, const Vec3& d) {
    constexpr int kWidth = sizeof(W) / sizeof(double);
    const double dNorm = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
    unsigned bits = 0;
    for (int h = 0; h < kBoxLanes / kWidth; ++h) {
        const int at = kWidth * h;
        W ax, ay, az, nx, ny, nz, slack;
        std::memcpy(&ax, leaf.origin[0] + at, sizeof ax);
        std::memcpy(&ay, leaf.origin[1] + at, sizeof ay);
        std::memcpy(&az, leaf.origin[2] + at, sizeof az);
        std::memcpy(&nx, leaf.normal[0] + at, sizeof nx);
        std::memcpy(&ny, leaf.normal[1] + at, sizeof ny);
        std::memcpy(&nz, leaf.normal[2] + at, sizeof nz);
        std::memcpy(&slack, leaf.slack + at, sizeof slack);
        const W sx = o.x - ax;
        const W sy = o.y - ay;
        const W sz = o.z - az;
        const W t = sx * nx + sy * ny + sz * nz;
        const W det = d.x * nx + d.y * ny + d.z * nz;  // intersectTriangle's det, negated
        const W size = det < 0.0 ? -det : det;
        const W ahead = det < 0.0 ? t : -t;  // the t numerator over |det|
        const W sNorm = (sx < 0.0 ? -sx : sx) + (sy < 0.0 ? -sy : sy) + (sz < 0.0 ? -sz : sz);
        const W tSlack = slack * sNorm;
        const W dSlack = slack * dNorm;
        bits |= doubleLaneBits((size > dSlack) & (ahead + tSlack < 0.98e-5 * (size - dSlack))) << at;
    }
    return bits;
}

// ---- The loops, for either vector width ----

template <class V, class W>
[[gnu::always_inline]] inline bool anyHitLoop(const BvhTree& tree, const Vec3& o, const RayDirection& dir,
                                              int excludedFace, double maxDistance) {
    // No triangle can hit with 1e-5 < t < maxDistance.
    if (tree.wideNodes.empty() || !(maxDistance > 1e-5)) return false;
    const RayBoxes<V> ray(o, dir, maxDistance);
    const BvhWideNode* wide = tree.wideNodes.data();
    const BvhLeafPacket* leaves = tree.leaves.data();
    const SceneTriangle* triangles = tree.triangles.data();
    std::int32_t stack[kStackSize];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const BvhWideNode& node = wide[stack[--top]];
        float tNear[kBoxLanes];
        const unsigned mask = ray.hits(node.boxes, tNear);
        // Leaves at once.
        for (unsigned m = mask & node.leafLanes; m != 0; m &= m - 1) {
            const BvhLeafPacket& leaf = leaves[-1 - node.child[std::countr_zero(m)]];
            float unused[kBoxLanes];
            // Both masks without a branch between them, so the filter's
            // work overlaps the box test's instead of waiting for it.
            unsigned hit = ray.hits(leaf.boxes, unused) & ~surelyNotAhead<W>(leaf, o, dir.d);
            for (; hit != 0; hit &= hit - 1) {
                const int k = std::countr_zero(hit);
                if (leaf.face[k] == excludedFace) continue;
                if (intersectTriangle(triangles[leaf.triangle[k]], o, dir.d, maxDistance)) return true;
            }
        }
        // Inner lanes pushed with the nearest on top.
        int nearest = -1;
        for (unsigned m = mask & ~static_cast<unsigned>(node.leafLanes); m != 0; m &= m - 1) {
            const int lane = std::countr_zero(m);
            if (nearest < 0) {
                nearest = lane;
            } else if (tNear[lane] < tNear[nearest]) {
                stack[top++] = node.child[nearest];
                nearest = lane;
            } else {
                stack[top++] = node.child[lane];
            }
        }
        if (nearest >= 0) stack[top++] = node.child[nearest];
    }
    return false;
}

template <class V, class W>
[[gnu::always_inline]] inline std::optional<RayHit> nearestLoop(const BvhTree& tree, const Vec3& o,
                                                                const RayDirection& dir, double maxDistance) {
    if (tree.wideNodes.empty() || !(maxDistance > 1e-5)) return std::nullopt;
    RayBoxes<V> ray(o, dir, maxDistance);
    const BvhWideNode* wide = tree.wideNodes.data();
    const BvhLeafPacket* leaves = tree.leaves.data();
    const SceneTriangle* triangles = tree.triangles.data();
    struct Pending {
        std::int32_t child;  // as in BvhWideNode::child
        double tNear;
    };
    Pending stack[kStackSize];
    int top = 0;
    stack[top++] = {0, 0.0};
    double best = maxDistance;
    int bestFace = kNoFace;
    bool found = false;
    while (top > 0) {
        const Pending entry = stack[--top];
        // The box test again against the bound narrowed since the push.
        if (entry.tNear > ray.bound * kEntrySlack) continue;
        if (entry.child >= 0) {
            // Lanes run in tree order: pushed backwards, the left-most is
            // searched first, as the tree's left-first order asks.
            const BvhWideNode& node = wide[entry.child];
            float tNear[kBoxLanes];
            const unsigned mask = ray.hits(node.boxes, tNear);
            for (int lane = kBoxLanes - 1; lane >= 0; --lane) {
                if (mask & (1u << lane)) stack[top++] = {node.child[lane], tNear[lane]};
            }
            continue;
        }
        // A leaf in list order: a strictly nearer hit replaces the best, so
        // the first of equally near triangles stays.
        const BvhLeafPacket& leaf = leaves[-1 - entry.child];
        float unused[kBoxLanes];
        const unsigned hit = ray.hits(leaf.boxes, unused) & ~surelyNotAhead<W>(leaf, o, dir.d);
        for (unsigned m = hit; m != 0; m &= m - 1) {
            const int lane = std::countr_zero(m);
            if (const std::optional<double> t = intersectTriangle(triangles[leaf.triangle[lane]], o, dir.d, best)) {
                best = *t;
                bestFace = leaf.face[lane];
                found = true;
                ray.setBound(best);
            }
        }
    }
    if (!found) return std::nullopt;
    return RayHit{bestFace, best};
}

}  // namespace

void buildWideTree(BvhTree& tree) {
    tree.wideNodes.clear();
    tree.leaves.clear();
    if (tree.nodes.empty()) return;
    tree.wideNodes.reserve(tree.nodes.size() / 4 + 1);
    tree.leaves.reserve(tree.nodes.size() / 2 + 1);
    WideBuilder builder{tree, std::vector<int>(tree.nodes.size(), 0)};
    builder.measure(0);
    builder.build(0);
}

RayDirection::RayDirection(const Vec3& direction) : d(direction) {
    const double c[3] = {direction.x, direction.y, direction.z};
    floatBoxes = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (c[axis] == 0.0 || std::fabs(c[axis]) < 1e-12) {
            parallelAxes |= 1u << axis;
            floatBoxes = false;
            continue;
        }
        // NaN, infinite or beyond float: the double box test, which sees
        // such rays through every box, and the triangle test decide.
        if (!(std::fabs(c[axis]) < 1e30)) floatBoxes = false;
        inverse[axis] = 1.0f / static_cast<float>(c[axis]);
        negative[axis] = c[axis] < 0.0;
    }
}

namespace ray_builds {

bool avxAvailable() {
#if VANTERO_RAY_AVX
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
#else
    return false;
#endif
}

bool anyRayHitBaseline(const BvhTree& tree, const Vec3& o, const RayDirection& d, int excludedFace,
                       double maxDistance) {
    return anyHitLoop<Float4, Double2>(tree, o, d, excludedFace, maxDistance);
}

std::optional<RayHit> nearestHitBaseline(const BvhTree& tree, const Vec3& o, const RayDirection& d,
                                         double maxDistance) {
    return nearestLoop<Float4, Double2>(tree, o, d, maxDistance);
}

#if VANTERO_RAY_AVX
// The same loops for AVX, without FMA: every rounding stays as in the
// baseline build, so both give the same answers.
__attribute__((target("avx"))) bool anyRayHitAvx(const BvhTree& tree, const Vec3& o, const RayDirection& d,
                                                 int excludedFace, double maxDistance) {
    return anyHitLoop<Float8, Double4>(tree, o, d, excludedFace, maxDistance);
}

__attribute__((target("avx"))) std::optional<RayHit> nearestHitAvx(const BvhTree& tree, const Vec3& o,
                                                                   const RayDirection& d, double maxDistance) {
    return nearestLoop<Float8, Double4>(tree, o, d, maxDistance);
}
#else
bool anyRayHitAvx(const BvhTree& tree, const Vec3& o, const RayDirection& d, int excludedFace, double maxDistance) {
    return anyRayHitBaseline(tree, o, d, excludedFace, maxDistance);
}

std::optional<RayHit> nearestHitAvx(const BvhTree& tree, const Vec3& o, const RayDirection& d, double maxDistance) {
    return nearestHitBaseline(tree, o, d, maxDistance);
}
#endif

}  // namespace ray_builds

bool anyRayHit(const BvhTree& tree, const Vec3& o, const Vec3& d, int excludedFace, double maxDistance) {
    return anyRayHit(tree, o, RayDirection(d), excludedFace, maxDistance);
}

bool anyRayHit(const BvhTree& tree, const Vec3& o, const RayDirection& d, int excludedFace, double maxDistance) {
    if (ray_builds::avxAvailable()) return ray_builds::anyRayHitAvx(tree, o, d, excludedFace, maxDistance);
    return ray_builds::anyRayHitBaseline(tree, o, d, excludedFace, maxDistance);
}

std::optional<RayHit> nearestHit(const BvhTree& tree, const Vec3& o, const Vec3& d, double maxDistance) {
    return nearestHit(tree, o, RayDirection(d), maxDistance);
}

std::optional<RayHit> nearestHit(const BvhTree& tree, const Vec3& o, const RayDirection& d, double maxDistance) {
    if (ray_builds::avxAvailable()) return ray_builds::nearestHitAvx(tree, o, d, maxDistance);
    return ray_builds::nearestHitBaseline(tree, o, d, maxDistance);
}

}  // namespace vantero
