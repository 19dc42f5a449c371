/*
 * Projects latitude and longitude forward into the plane coordinates of map images. The CRS text
 * selects either the closed Mercator formula or the transverse Mercator series of latLngToUtm,
 * which checks the coordinates first. isOutsideImageBounds goes through the same choice, so point
 * and image box are compared in the same system.
 */
#include "layout/map_projection.hpp"

#include <cmath>
#include <numbers>

#include "geodata/site_coordinates.hpp"
#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadius = 6378137.0;  // GRS80 semi-major axis, also the Mercator sphere
constexpr double kE2 = 0.0066943800229;
constexpr double kEp2 = 0.00673949677547816;
constexpr double kScale = 0.9996;
constexpr double kFalseEasting = 500000.0;

double bboxAt(const Json& bbox, std::size_t i) {
    return bbox.is_array() && i < bbox.size() ? readNumber(bbox[i]) : 0.0;
}

}  // namespace

std::array<double, 2> latLngToUtm(double lat, double lng, int zone) {
    validateSiteCoordinates(lat, lng);
    const double phi = lat * kPi / 180.0;
    // Central meridian of the zone in degrees: 32 · 6 − 183 = 9, and 15 for zone 33.
    const double lambda0 = zone * 6.0 - 183.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double t = tanPhi * tanPhi;
    const double c = kEp2 * cosPhi * cosPhi;
    // Longitude offset from the central meridian in radians, shrunk by cos φ. Both series run in
    // its powers, so on the meridian itself it is 0 and the easting is exactly 500000.
    const double a = (lng - lambda0) * kPi / 180.0 * cosPhi;
    const double n = kRadius / std::sqrt(1.0 - kE2 * sinPhi * sinPhi);
    const double e4 = kE2 * kE2;
    const double e6 = e4 * kE2;
    // Length of the meridian arc from the equator to φ on the ellipsoid, before the scale factor.
    const double m = kRadius * ((1.0 - kE2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                                (3.0 * kE2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
                                (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
                                (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
    const double a2 = a * a;
    const double a3 = a2 * a;
    const double a4 = a3 * a;
    const double a5 = a4 * a;
    const double a6 = a5 * a;
    const double easting =
        kScale * n * (a + (1.0 - t + c) * a3 / 6.0 + (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * kEp2) * a5 / 120.0) +
        kFalseEasting;
    const double northing =
        kScale * (m + n * tanPhi *
                          (a2 / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * a4 / 24.0 +
                           (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * kEp2) * a6 / 720.0));
    return {easting, northing};
}

std::array<double, 2> projectLatLngToCrs(double lat, double lng, const std::string& crs) {
    if (crs == "EPSG:3857") {
        // Longitude 180 gives π · 6378137, about 20037508 m; y grows without bound towards the
        // poles.
        return {lng * kPi / 180.0 * kRadius, std::log(std::tan(lat * kPi / 360.0 + kPi / 4.0)) * kRadius};
    }
    return latLngToUtm(lat, lng, crs == "EPSG:25833" ? 33 : 32);
}

std::array<double, 2> projectLatLngToCrs(const Json& point, const std::string& crs) {
    const LatLng p = readLatLng(point);
    return projectLatLngToCrs(p.lat, p.lng, crs);
}

bool isOutsideImageBounds(const Json& point, const Json& aerial) {
    const Json& crs = jsonAt(aerial, "crs");
    // With a UTM system the coordinate check applies here too, so a point far off throws instead
    // of returning true.
    const auto [x, y] = projectLatLngToCrs(point, crs.is_string() ? crs.get<std::string>() : std::string());
    const Json& bbox = jsonAt(aerial, "bbox");
    return x < bboxAt(bbox, 0) || x > bboxAt(bbox, 2) || y < bboxAt(bbox, 1) || y > bboxAt(bbox, 3);
}

}  // namespace vantero
