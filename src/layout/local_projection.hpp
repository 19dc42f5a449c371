#pragma once
// Metric projection around an origin: east/north metres from latitude and
// longitude in WGS84 degrees.
namespace vantero {

struct LatLng {
    double lat = 0.0;
    double lng = 0.0;
};

struct LocalPoint {
    double x = 0.0;  // east, metres
    double y = 0.0;  // north, metres
};

struct LocalProjection {
    LatLng origin;
    double cosLat = 1.0;

    LocalPoint toLocal(LatLng p) const;
    LatLng toLatLng(LocalPoint p) const;
};

// east = Δlon · cos(lat₀) · 111320 m, north = Δlat · 110540 m.
LocalProjection initLocalProjection(LatLng origin);
LatLng toLatLng(const LocalProjection& projection, LocalPoint p);

}  // namespace vantero
