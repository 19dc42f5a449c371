#pragma once

namespace vantero {

// The one range check for site coordinates: latitude 47.0 to 55.2,
// longitude 5.5 to 15.5. Throws the FormatError of requireNumberInRange
// ("Breitengrad", "Längengrad") on the first value out of range.
void validateSiteCoordinates(double lat, double lng);

}  // namespace vantero
