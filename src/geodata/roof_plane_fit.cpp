/*
 * Turns roof data of 3D building models into planner input in two independent steps. utmToLatLng
 * converts one projected position to degrees. fitRoofPlane takes points already in degrees with
 * their heights, moves them into metres around the first point, derives a plane normal and reads
 * slope and direction from it. Both report unusable input by throwing, and neither keeps state
 * between calls. kA and kE2 serve both, so changing one shifts projected positions and fitted
 * slopes together.
 */
#include "geodata/roof_plane_fit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "geodata/site_coordinates.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_geometry.hpp"

namespace vantero {

namespace {

constexpr double kA = 6378137.0;
constexpr double kE2 = 0.0066943800229;
constexpr double kEp2 = 0.00673949677547816;
constexpr double kK0 = 0.9996;
constexpr double kDeg = std::numbers::pi / 180.0;

}  // namespace

std::array<double, 2> utmToLatLng(double easting, double northing, int zone) {
    if ((zone != 32 && zone != 33) || !std::isfinite(easting) || !std::isfinite(northing)) {
        throw FormatError(kUtmInvalid);
    }
    // A zone prefix is removed: 32461000 in zone 32 becomes 461000.
    if (easting >= 32000000.0 && easting < 34000000.0) easting -= zone * 1000000.0;
    const double e4 = kE2 * kE2;
    const double e6 = e4 * kE2;
    // The northing becomes an angle along the meridian. No false northing is subtracted, so values
    // count from the equator northwards.
    const double mu = northing / kK0 / (kA * (1 - kE2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
    const double root = std::sqrt(1 - kE2);
    const double e1 = (1 - root) / (1 + root);
    const double e1_2 = e1 * e1;
    const double e1_3 = e1_2 * e1;
    const double e1_4 = e1_3 * e1;
    const double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu) +
                        (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu) + (151 * e1_3 / 96) * std::sin(6 * mu) +
                        (1097 * e1_4 / 512) * std::sin(8 * mu);
    const double sin1 = std::sin(phi1);
    const double cos1 = std::cos(phi1);
    const double tan1 = std::tan(phi1);
    const double c1 = kEp2 * cos1 * cos1;
    const double t1 = tan1 * tan1;
    const double w = 1 - kE2 * sin1 * sin1;
    const double n1 = kA / std::sqrt(w);
    const double r1 = kA * (1 - kE2) / std::pow(w, 1.5);
    // Distance from the central meridian relative to the curvature radius. An easting of 500000
    // gives d = 0, so the corrections vanish and the longitude is that of the meridian: 9° for
    // zone 32, 15° for zone 33.
    const double d = (easting - 500000.0) / (n1 * kK0);
    const double d2 = d * d;
    const double d3 = d2 * d;
    const double d4 = d3 * d;
    const double d5 = d4 * d;
    const double d6 = d5 * d;
    const double phi = phi1 - (n1 * tan1 / r1) *
                                  (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * kEp2) * d4 / 24 +
                                   (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * kEp2 - 3 * c1 * c1) * d6 / 720);
    const double lambda0 = (6.0 * zone - 183.0) * kDeg;
    const double lambda = lambda0 + (d - (1 + 2 * t1 + c1) * d3 / 6 +
                                     (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * kEp2 + 24 * t1 * t1) * d5 / 120) /
                                        cos1;
    const double lat = phi / kDeg;
    const double lng = lambda / kDeg;
    validateSiteCoordinates(lat, lng);
    return {lat, lng};
}

Json fitRoofPlane(const Json& points, const std::vector<double>& heights) {
    if (!points.is_array() || points.size() != heights.size() || heights.size() < 3) {
        throw FormatError(kPlaneTooFewPoints);
    }
    const std::size_t count = heights.size();
    const double lat0 = readNumber(points[0][0]);
    const double lng0 = readNumber(points[0][1]);
    const double s = std::sin(lat0 * kDeg);
    const double w = 1 - kE2 * s * s;
    const double n0 = kA / std::sqrt(w);
    const double m0 = 6335439.327083881 / std::pow(w, 1.5);
    // East, north and up in metres relative to the first point, which becomes the origin. Small
    // numbers keep the products below precise, and the plane test needs no offset.
    std::vector<std::array<double, 3>> local(count);
    for (std::size_t i = 0; i < count; ++i) {
        local[i] = {n0 * std::cos(lat0 * kDeg) * kDeg * (readNumber(points[i][1]) - lng0),
                    m0 * kDeg * (readNumber(points[i][0]) - lat0), heights[i] - heights[0]};
    }
    double nx = 0;
    double ny = 0;
    double nz = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& a = local[i];
        const auto& b = local[(i + 1) % count];
        nx += (a[1] - b[1]) * (a[2] + b[2]);
        ny += (a[2] - b[2]) * (a[0] + b[0]);
        nz += (a[0] - b[0]) * (a[1] + b[1]);
    }
    // The sign of nz depends on the winding. Flipping all three parts makes the normal point
    // upwards, so clockwise and counter-clockwise polygons give the same tilt and azimuth.
    if (nz < 0) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    // For a planar polygon the length is twice its area, so the 0.01 limit corresponds to 0.005
    // m². A level square of 10 m by 10 m gives nz = 200 and tilt 0.
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.01)) throw FormatError(kPlaneDegenerate);
    const double tilt = std::atan2(std::sqrt(nx * nx + ny * ny), nz) / kDeg;
    if (tilt > 85.0) throw FormatError(kPlaneVertical);
    // Measures how far each point lies from the plane through the first point; the negated
    // comparison also refuses results that are not numbers.
    for (const auto& p : local) {
        if (!(std::abs(p[0] * nx + p[1] * ny + p[2] * nz) / length < 0.15)) throw FormatError(kPlaneNotFlat);
    }
    // Below 1° the face is treated as flat: tilt 12 and azimuth 0 describe the mounting, while
    // roofTilt keeps the measured slope, for example 0.6.
    const bool flat = tilt < 1.0;
    const double roundedTilt = roundHalfAwayFromZero(tilt, 1);
    RoofFaceOptions options;
    options.mounting = flat ? "flat" : "pitched";
    options.tilt = flat ? Json(12) : Json(roundedTilt);
    // The upward normal leans downhill, so its horizontal part gives the direction the face looks.
    options.azimuth = flat ? Json(0) : Json(azimuthFromVector(nx, ny));
    Json face = newRoofFace(points, options);
    const char* source = flat ? "mounting" : "lod2";
    face["tiltSource"] = source;
    face["azimuthSource"] = source;
    face["tiltConfirmed"] = false;
    face["azimuthConfirmed"] = false;
    face["roofTilt"] = roundedTilt;
    face["elevationM"] = *std::min_element(heights.begin(), heights.end());
    return face;
}

}  // namespace vantero
