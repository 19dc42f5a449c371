/*
 * Tests how polygons lie to each other, in metres. Geographic polygons are projected around the
 * first point of one of them, so both share one plane. Overlap goes from cheap to costly: boxes,
 * strict edge crossings, then vertices and probe points deep inside. Containment tests the inner
 * vertices and then the pieces of each inner edge between its meetings with the outer outline.
 * Small tolerances let areas share a border without counting as overlapping or as sticking out.
 */
#include "layout/polygon_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

namespace {

// The outline tolerance widens a polygon for containment, while the deep-inside margin narrows it
// for overlap. The probe offset exceeds that margin, so a probe set off from a straight edge can
// still count as deep inside.
constexpr double kOutlineTolerance = 0.002;
constexpr double kDeepInsideMargin = 0.005;
constexpr double kProbeOffset = 0.01;

double entryNumber(const Json& point, std::size_t i) {
    if (!point.is_array() || point.size() <= i) return 0.0;
    return readNumber(point[i]);
}

double distanceToOutline(const LocalPoint& p, const std::vector<LocalPoint>& polygon) {
    double best = INFINITY;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        best = std::min(best, pointToSegmentDistance(p, polygon[i], polygon[(i + 1) % n]));
    }
    return best;
}

struct Box {
    // Starts inverted, so an empty polygon leaves a box that boxesApart reports as apart from any
    // other.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
};

Box boxOf(const std::vector<LocalPoint>& polygon) {
    Box box;
    for (const LocalPoint& p : polygon) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

// Boxes more than 5 cm apart: no crossing, no vertex and no probe of one
// can lie inside the other, so the full test would say no overlap.
bool boxesApart(const Box& a, const Box& b) {
    constexpr double kGap = 0.05;
    return a.maxX + kGap < b.minX || b.maxX + kGap < a.minX || a.maxY + kGap < b.minY || b.maxY + kGap < a.minY;
}

}  // namespace

LatLng readLatLng(const Json& point) { return {entryNumber(point, 0), entryNumber(point, 1)}; }

LocalProjection projectionAtPoint(const Json& origin) { return initLocalProjection(readLatLng(origin)); }

LocalPoint projectToLocal(const LocalProjection& projection, const Json& point) {
    return projection.toLocal(readLatLng(point));
}

std::vector<LocalPoint> projectPolygon(const LocalProjection& projection, const Json& polygon) {
    std::vector<LocalPoint> out;
    if (!polygon.is_array()) return out;
    out.reserve(polygon.size());
    for (const Json& point : polygon) out.push_back(projectToLocal(projection, point));
    return out;
}

std::vector<LocalPoint> toLocalPolygon(const Json& polygon) {
    if (!polygon.is_array() || polygon.empty()) return {};
    return projectPolygon(projectionAtPoint(polygon[0]), polygon);
}

Json latLngJson(LatLng point) { return Json::array({point.lat, point.lng}); }

double pointLength(const LocalPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

double pointToSegmentDistance(const LocalPoint& p, const LocalPoint& a, const LocalPoint& b) {
    const LocalPoint d{b.x - a.x, b.y - a.y};
    const double length = pointLength(d);
    LocalPoint q = a;
    // A segment without length is treated as the point a, which avoids dividing by zero.
    if (length >= 1e-9) {
        double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (length * length);
        // Beyond either end the nearest point is the end itself.
        t = std::clamp(t, 0.0, 1.0);
        q = {a.x + d.x * t, a.y + d.y * t};
    }
    return pointLength({p.x - q.x, p.y - q.y});
}

bool pointInPolygon(const LocalPoint& p, const std::vector<LocalPoint>& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const LocalPoint& a = polygon[i];
        const LocalPoint& b = polygon[j];
        // Counts edges to the right of p. The unequal comparison gives a vertex level with p to
        // one side only and keeps the divisor from being 0. In a square from 0 to 2 the point (1,
        // 1) meets only the edge at x = 2, so it is inside. Points exactly on the outline may come
        // out either way.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

bool edgesCross(const std::vector<LocalPoint>& a, const std::vector<LocalPoint>& b) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const LocalPoint& a0 = a[i];
        const LocalPoint& a1 = a[(i + 1) % n];
        for (std::size_t k = 0; k < m; ++k) {
            const LocalPoint& b0 = b[k];
            const LocalPoint& b1 = b[(k + 1) % m];
            const double f = crossProduct2d(b0, b1, a0);
            const double g = crossProduct2d(b0, b1, a1);
            // Strict on purpose: an end point touching the other line gives a product of 0, so
            // shared corners and shared walls are no crossing.
            if (!(f * g < 0.0)) continue;  // not negative, or NaN
            const double mm = crossProduct2d(a0, a1, b0);
            const double o = crossProduct2d(a0, a1, b1);
            if (mm * o < 0.0) return true;
        }
    }
    return false;
}

bool insideOrOnOutline(const LocalPoint& p, const std::vector<LocalPoint>& polygon) {
    if (pointInPolygon(p, polygon)) return true;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (pointToSegmentDistance(p, polygon[i], polygon[(i + 1) % n]) <= kOutlineTolerance) return true;
    }
    return false;
}

bool isDeepInside(const LocalPoint& p, const std::vector<LocalPoint>& polygon) {
    if (!pointInPolygon(p, polygon)) return false;
    return distanceToOutline(p, polygon) > kDeepInsideMargin;
}

bool reachesInto(const std::vector<LocalPoint>& p, const std::vector<LocalPoint>& q) {
    for (const LocalPoint& v : p) {
        if (isDeepInside(v, q)) return true;
    }
    // Chooses the side of the edge on which the probes lie, so that they fall inside p for either
    // direction of the vertices.
    const double s = signedPolygonArea(p) >= 0.0 ? 1.0 : -1.0;
    const std::size_t n = p.size();
    for (std::size_t j = 0; j < n; ++j) {
        const LocalPoint& a = p[j];
        const LocalPoint& b = p[(j + 1) % n];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Short edges are left out, which also keeps the division below away from 0.
        if (length < 0.01) continue;
        const double k = s * kProbeOffset / length;
        // Edge midpoint moved 1 cm inwards. For s = 1 the edge from (0, 0) to (4, 0) gives k =
        // 0.0025 and the probe (2, 0.01). This finds overlaps without a strict crossing or a deep
        // vertex, such as two identical outlines.
        const LocalPoint probe{(a.x + b.x) / 2.0 - dy * k, (a.y + b.y) / 2.0 + dx * k};
        if (isDeepInside(probe, p) && isDeepInside(probe, q)) return true;
    }
    return false;
}

bool polygonsOverlap(const Json& geoA, const Json& geoB) {
    if (!geoA.is_array() || geoA.empty()) return false;
    const LocalProjection projection = projectionAtPoint(geoA[0]);
    const std::vector<LocalPoint> a = projectPolygon(projection, geoA);
    const std::vector<LocalPoint> b = projectPolygon(projection, geoB);
    if (boxesApart(boxOf(a), boxOf(b))) return false;
    if (edgesCross(a, b)) return true;
    // Needed in both directions, because a small polygon inside a large one is found only from the
    // small one.
    return reachesInto(a, b) || reachesInto(b, a);
}

bool polygonContainsPolygon(const Json& geoOuter, const Json& geoInner) {
    if (!geoOuter.is_array() || geoOuter.empty()) return false;
    const LocalProjection projection = projectionAtPoint(geoOuter[0]);
    const std::vector<LocalPoint> outer = projectPolygon(projection, geoOuter);
    const std::vector<LocalPoint> inner = projectPolygon(projection, geoInner);
    // Vertices alone do not settle it: an edge between two contained vertices can still leave a
    // concave outer polygon.
    for (const LocalPoint& v : inner) {
        if (!insideOrOnOutline(v, outer)) return false;
    }
    const std::size_t n = inner.size();
    const std::size_t m = outer.size();
    std::vector<double> params;
    for (std::size_t i = 0; i < n; ++i) {
        const LocalPoint& a = inner[i];
        const LocalPoint& b = inner[(i + 1) % n];
        const LocalPoint d{b.x - a.x, b.y - a.y};
        const double length = pointLength(d);
        // An inner edge under 1 mm, such as one from a repeated vertex, makes the answer false.
        if (length < 0.001) return false;
        params.assign({0.0, 1.0});
        for (std::size_t k = 0; k < m; ++k) {
            const LocalPoint& o = outer[k];
            const LocalPoint& u = outer[(k + 1) % m];
            const LocalPoint w{u.x - o.x, u.y - o.y};
            const double c = d.x * w.y - d.y * w.x;
            if (std::fabs(c) > 1e-10) {
                // t is the position along the inner edge, s the one along the outer edge. For an
                // inner edge from (0, 0) to (4, 0) and an outer one from (1, −1) to (1, 1), c is
                // 8, t is 0.25 and s is 0.5.
                const double t = ((o.x - a.x) * w.y - (o.y - a.y) * w.x) / c;
                const double s = ((o.x - a.x) * d.y - (o.y - a.y) * d.x) / c;
                if (t > 0.0 && t < 1.0 && s >= -1e-8 && s <= 1.00000001) params.push_back(t);
            } else if (pointToSegmentDistance(o, a, b) < kOutlineTolerance) {
                // Parallel edges have no single meeting point, so an outer vertex lying on the
                // inner edge splits it instead.
                const double t = ((o.x - a.x) * d.x + (o.y - a.y) * d.y) / (length * length);
                params.push_back(std::clamp(t, 0.0, 1.0));
            }
        }
        std::sort(params.begin(), params.end());
        for (std::size_t k = 0; k + 1 < params.size(); ++k) {
            // Between two neighbouring split points the edge stays on one side of the outline, so
            // its midpoint speaks for the whole piece. Splits at 0, 0.25 and 1 are tested at 0.125
            // and 0.625.
            const double t = (params[k] + params[k + 1]) / 2.0;
            if (!insideOrOnOutline({a.x + d.x * t, a.y + d.y * t}, outer)) return false;
        }
    }
    return true;
}

}  // namespace vantero
