#pragma once
// Roof faces of 3D building models: the inverse UTM projection of their
// coordinates and the plane fitted through a roof polygon.
#include <array>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kUtmInvalid = "UTM-Koordinaten ungültig.";
inline constexpr const char* kPlaneTooFewPoints = "Mindestens drei 3D-Punkte erforderlich.";
inline constexpr const char* kPlaneDegenerate = "Entartete 3D-Dachfläche.";
inline constexpr const char* kPlaneVertical = "Senkrechte Fläche wird nicht als Dach übernommen.";
inline constexpr const char* kPlaneNotFlat = "Dachfläche ist nicht eben; in Teilflächen aufteilen.";

// [lat, lng] of a zone 32 or 33 position on GRS80 (footpoint series); an
// easting prefixed with the zone (32,xxx,xxx m) is read without it. The
// result passes validateSiteCoordinates.
std::array<double, 2> utmToLatLng(double easting, double northing, int zone = 32);

// The roof face record of a 3D polygon ([lat, lng] points and their
// heights): mounting, tilt, azimuth and their sources from the Newell
// normal, roofTilt and elevationM; throws the FormatError of the first
// broken rule (planarity within 0.15 m, at most 85° tilt, the polygon checks).
Json fitRoofPlane(const Json& points, const std::vector<double>& heights);

}  // namespace vantero
