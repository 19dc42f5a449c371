/*
 * Converts between geographic points, local metres and the roof plane. An outline is projected
 * around the roof's first vertex and then turned and stretched by the frame; module corners take
 * the way back. Both directions need the same frame and projection, or the points land elsewhere.
 */
#include "layout/roof_plane_frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kMinimumForeshortening = 0.05;
}  // namespace

Point2 RoofPlaneFrame::toRoofPlane(const LocalPoint& p) const {
    // For a south-facing roof at 60° the facing is (0, −1) and the foreshortening 0.5, so a point
    // 3 m east and 4 m north gets u = 3 and v = 8. fromRoofPlane takes that back to (3, 4).
    return {p.x * eaveX + p.y * eaveY, -(p.x * facingX + p.y * facingY) / foreshortening};
}

LocalPoint RoofPlaneFrame::fromRoofPlane(double u, double v) const {
    const double s = v * foreshortening;
    return {u * eaveX - s * facingX, u * eaveY - s * facingY};
}

RoofPlaneFrame roofPlaneFrame(const Json& roof) {
    RoofPlaneFrame frame;
    frame.azimuth = surfaceAzimuth(roof, 0);
    const double a = frame.azimuth * kDegree;
    frame.facingX = -std::sin(a);
    frame.facingY = -std::cos(a);
    frame.eaveX = std::cos(a);
    frame.eaveY = -std::sin(a);
    // The floor keeps the division in toRoofPlane bounded near vertical; it takes effect above
    // about 87.1° of tilt. Flat-lying areas keep 1, so v stays a plan length.
    frame.foreshortening =
        isFlatLyingMounting(roof)
            ? 1.0
            : std::max(std::cos(readNumber(jsonAt(roof, "tilt")) * kDegree), kMinimumForeshortening);
    return frame;
}

LocalProjection roofProjection(const Json& roof) {
    const Json& polygon = jsonAt(roof, "polygon");
    // Without a first vertex, a null point is passed on instead of indexing an empty list.
    return projectionAtPoint(polygon.is_array() && !polygon.empty() ? polygon[0] : Json());
}

LatLng planeToLatLng(const RoofPlaneFrame& frame, const LocalProjection& projection, double u, double v) {
    return projection.toLatLng(frame.fromRoofPlane(u, v));
}

Json moduleCornersLatLng(const RoofPlaneFrame& frame, const LocalProjection& projection, const PlaneRect& r) {
    Json corners = Json::array();
    // The corners run around the rectangle, so the list can serve as an outline.
    corners.push_back(latLngJson(planeToLatLng(frame, projection, r.u, r.v)));
    corners.push_back(latLngJson(planeToLatLng(frame, projection, r.u + r.width, r.v)));
    corners.push_back(latLngJson(planeToLatLng(frame, projection, r.u + r.width, r.v + r.depth)));
    corners.push_back(latLngJson(planeToLatLng(frame, projection, r.u, r.v + r.depth)));
    return corners;
}

// Adding 0.0 clears the sign of a negative zero, as −0.0004 would leave.
double roundToMillimetre(double x) { return std::round(x * 1000.0) / 1000.0 + 0.0; }

std::vector<Point2> polygonInRoofPlane(const RoofPlaneFrame& frame, const LocalProjection& projection,
                                       const Json& polygon) {
    std::vector<Point2> plane = projectPolygon(projection, polygon);
    // Works in place, since Point2 and LocalPoint are one type.
    for (Point2& p : plane) p = frame.toRoofPlane(p);
    return plane;
}

}  // namespace vantero
