#pragma once

namespace vantero {

// Latitude 47.0–55.2 ("Breitengrad") and longitude 5.5–15.5 ("Längengrad"),
// both finite; throws a FormatError otherwise.
void validateSiteCoordinates(double lat, double lng);

}  // namespace vantero
