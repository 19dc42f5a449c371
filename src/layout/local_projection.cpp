/*
 * Converts between degrees and metres on a plane scaled at the origin. The longitude scale is
 * fixed once from the origin's latitude, so toLatLng undoes toLocal up to rounding, and local
 * points compare only within one projection.
 */
#include "layout/local_projection.hpp"

#include <cmath>

namespace vantero {

namespace {
constexpr double kMetresPerDegreeLng = 111320.0;
constexpr double kMetresPerDegreeLat = 110540.0;
}  // namespace

LocalProjection initLocalProjection(LatLng origin) {
    LocalProjection p;
    p.origin = origin;
    p.cosLat = std::cos(origin.lat * 0.017453292519943295);
    // At 50° north one degree of longitude becomes 0.6428 · 111320, about 71555 m.
    p.metresPerDegreeLng = p.cosLat * kMetresPerDegreeLng;
    return p;
}

LocalPoint LocalProjection::toLocal(LatLng q) const {
    return {(q.lng - origin.lng) * metresPerDegreeLng, (q.lat - origin.lat) * kMetresPerDegreeLat};
}

LatLng LocalProjection::toLatLng(LocalPoint q) const {
    return {origin.lat + q.y / kMetresPerDegreeLat, origin.lng + q.x / metresPerDegreeLng};
}

LatLng toLatLng(const LocalProjection& projection, LocalPoint p) { return projection.toLatLng(p); }

}  // namespace vantero
