#pragma once
#include "document/json.hpp"

namespace vantero {

// A list of 3 to 200 coordinate pairs of numbers; in geographic mode
// latitudes 47.0–55.2 and longitudes 5.5–15.5, else −100000.0–100000.0;
// not degenerate. Throws a FormatError with the first broken rule.
void validatePolygonCoordinates(const Json& polygon, bool geographic = false);

// Azimuth turned by 180° and normalised to [−180, 180).
double oppositeAzimuth(double azimuth);
// Any angle in degrees normalised to [−180, 180).
double normalizeAzimuth(double azimuth);

}  // namespace vantero
