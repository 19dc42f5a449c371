#pragma once
// The one range check for site positions: Germany's window.
#include "document/json.hpp"

namespace vantero {

// Latitude 47.0–55.2 ("Breitengrad"), then longitude 5.5–15.5
// ("Längengrad"); throws the range FormatError of the first failing value.
void validateSiteCoordinates(double lat, double lng);
// The same for JSON values of any kind (a text is no number).
void validateSiteCoordinates(const Json& lat, const Json& lng);

}  // namespace vantero
