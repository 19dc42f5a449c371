#include "layout/roof_geometry.hpp"

#include <cmath>
#include <numbers>

#include "layout/polygon_geometry.hpp"

namespace vantero {

double azimuthFromVector(double east, double north) {
    double a = std::atan2(-east, -north) * 180.0 / std::numbers::pi;
    if (a <= -180.0) a += 360.0;
    if (a > 180.0) a -= 360.0;
    const double whole = std::round(a);
    if (std::fabs(a - whole) < 1e-12) a = whole;
    if (a == 0.0) a = 0.0;  // no negative zero
    return a;
}

double azimuthFromLocalEdge(const std::vector<LocalPoint>& polygon, double signedArea, std::size_t edgeIndex) {
    const std::size_t n = polygon.size();
    requireCondition(edgeIndex < n, "Traufkante zu kurz.");
    const LocalPoint& a = polygon[edgeIndex];
    const LocalPoint& b = polygon[(edgeIndex + 1) % n];
    const double s = signedArea >= 0.0 ? 1.0 : -1.0;
    requireCondition(pointLength({b.x - a.x, b.y - a.y}) > 0.01, "Traufkante zu kurz.");
    return azimuthFromVector(s * (b.y - a.y), -s * (b.x - a.x));
}

double azimuthFromEdge(const Json& polygon, std::size_t edgeIndex) {
    const std::vector<LocalPoint> local = toLocalPolygon(polygon);
    return azimuthFromLocalEdge(local, signedPolygonArea(local), edgeIndex);
}

}  // namespace vantero
