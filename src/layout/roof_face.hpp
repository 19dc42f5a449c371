#pragma once
// New roof and area records from a drawn or imported outline.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Absent options take the defaults; given values are stored as passed.
struct RoofFaceOptions {
    std::optional<std::string> name;
    std::optional<Json> tilt;
    std::optional<Json> azimuth;
    std::optional<std::string> mounting;
};

// [lat, lng] pairs of doubles (non-numbers read 0), runs of points within
// 1e-8 degrees shrunk to their first, an explicit closing point dropped.
Json normalizePolygonPoints(const Json& points);
// The direction the face most likely looks to: the outward normal of its
// longest edge, south-facing edges counting up to 15 % longer.
double estimateAzimuthFromEdges(const Json& polygon);
// {name, polygon, tilt, tiltSource, tiltConfirmed, azimuth, azimuthSource,
// azimuthConfirmed, mounting}; throws the roof polygon's FormatError.
Json newRoofFace(const Json& points, const RoofFaceOptions& options = {});
// total + the surface's `kwp` read as a number.
double sumSurfaceKwp(double total, const Json& surface);

}  // namespace vantero
