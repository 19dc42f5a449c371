#pragma once
// The roof-plane frame of one roof record: u along the eave, v up the slope
// (true length on pitched roofs, plan length on racked areas), origin at the
// roof polygon's first vertex.
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

struct RoofPlaneFrame {
    double azimuth = 0.0;   // face azimuth, degrees
    double facingX = 0.0;   // d: the horizontal direction the face looks to
    double facingY = -1.0;
    double eaveX = 1.0;     // e: d turned 90° counter-clockwise
    double eaveY = 0.0;
    double foreshortening = 1.0;  // c

    Point2 toRoofPlane(const LocalPoint& p) const;
    LocalPoint fromRoofPlane(double u, double v) const;
};

RoofPlaneFrame roofPlaneFrame(const Json& roof);
// The roof's projection: origin at the polygon's first vertex.
LocalProjection roofProjection(const Json& roof);

LatLng planeToLatLng(const RoofPlaneFrame& frame, const LocalProjection& projection, double u, double v);
// Corners (u, v), (u + w, v), (u + w, v + d), (u, v + d) as [lat, lng].
Json moduleCornersLatLng(const RoofPlaneFrame& frame, const LocalProjection& projection, const PlaneRect& rect);
// round(x · 1000) / 1000, halves away from zero, never a negative zero.
double roundToMillimetre(double x);
// A geographic polygon in the roof plane of frame and projection.
std::vector<Point2> polygonInRoofPlane(const RoofPlaneFrame& frame, const LocalProjection& projection,
                                       const Json& polygon);

}  // namespace vantero
