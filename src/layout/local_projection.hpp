#pragma once
// Metric projection around an origin: east/north metres from latitude and
// longitude in WGS84 degrees.
#include "planner/geometry_kit.hpp"

namespace vantero {

struct LatLng {
    double lat = 0.0;
    double lng = 0.0;
};

// The one 2D point of the program: x east, y north, metres.
using LocalPoint = Point2;

struct LocalProjection {
    LatLng origin;
    double cosLat = 1.0;
    // cos(origin latitude) · 111320
    double metresPerDegreeLng = 111320.0;

    LocalPoint toLocal(LatLng p) const;
    LatLng toLatLng(LocalPoint p) const;
};

// east = Δlon · cos(lat₀) · 111320 m, north = Δlat · 110540 m.
LocalProjection initLocalProjection(LatLng origin);
LatLng toLatLng(const LocalProjection& projection, LocalPoint p);

}  // namespace vantero
