/*
 * Works out orientation and area of polygons in the plane, the normal of a face in space, and the
 * triangles that cover a face. triangulateFace rests on the two plane helpers: the sign of
 * signedPolygonArea fixes the walking direction, and crossProduct2d then tells convex corners from
 * reflex ones and points inside a candidate triangle from points outside. The functions work on
 * their arguments alone and share no state.
 */
#include "planner/geometry_kit.hpp"

#include <algorithm>
#include <cmath>

#include "document/format_error.hpp"

namespace vantero {

Point2 makePoint(double x, double y) { return {x, y}; }

double crossProduct2d(const Point2& a, const Point2& b, const Point2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double signedPolygonArea(const std::vector<Point2>& points) {
    const std::size_t n = points.size();
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const Point2& a = points[j];
        // The modulo joins the last point to the first. An empty list never enters the loop, so n
        // = 0 is not divided by.
        const Point2& b = points[(j + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    // The unit square (0,0), (1,0), (1,1), (0,1) sums to 0 + 1 + 1 + 0 = 2, so its area is 1; in
    // reverse order it is -1.
    return sum / 2.0;
}

Vec3 faceNormal(const std::vector<Vec3>& vertices) {
    if (vertices.size() < 3) return {0.0, 0.0, 1.0};
    return normalizeVec3(crossVec3(vertices[1] - vertices[0], vertices[2] - vertices[0]));
}

std::vector<std::array<int, 3>> triangulateFace(const std::vector<Vec3>& vertices) {
    constexpr double kEps = 1e-10;
    std::vector<Point2> p;
    p.reserve(vertices.size());
    for (const Vec3& v : vertices) p.push_back({v.x, v.y});

    std::vector<int> idx(p.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    // A zero or NaN area keeps the order.
    if (signedPolygonArea(p) < 0.0) std::reverse(idx.begin(), idx.end());

    std::vector<std::array<int, 3>> triangles;
    while (idx.size() > 3) {
        const std::size_t m = idx.size();
        bool removed = false;
        // Must stop right after an erase, because m and the neighbour indices describe the list
        // before it.
        for (std::size_t j = 0; j < m && !removed; ++j) {
            const int prev = idx[(j + m - 1) % m];
            const int cur = idx[j];
            const int next = idx[(j + 1) % m];
            const double c = crossProduct2d(p[prev], p[cur], p[next]);
            if (std::fabs(c) < kEps) {
                // Collinear or repeated corner: drop it without a triangle.
                idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(j));
                removed = true;
            } else if (c >= kEps) {
                bool ear = true;
                for (const int k : idx) {
                    if (k == prev || k == cur || k == next) continue;
                    // The tolerance counts a point on the triangle's edge as inside, which blocks
                    // the ear.
                    if (crossProduct2d(p[prev], p[cur], p[k]) >= -kEps &&
                        crossProduct2d(p[cur], p[next], p[k]) >= -kEps &&
                        crossProduct2d(p[next], p[prev], p[k]) >= -kEps) {
                        ear = false;
                        break;
                    }
                }
                if (ear) {
                    triangles.push_back({prev, cur, next});
                    idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(j));
                    removed = true;
                }
            }
        }
        // Each pass has to shorten idx by one; without this throw a pass that finds no corner to
        // remove would repeat forever.
        if (!removed) throw FormatError("3D-Fläche nicht triangulierbar. Eckpunkte prüfen.");
    }
    if (idx.size() == 3) triangles.push_back({idx[0], idx[1], idx[2]});
    return triangles;
}

}  // namespace vantero
