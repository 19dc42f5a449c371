#pragma once
#include <array>
#include <string>

namespace vantero {

// [x, y] in metres of crs: "EPSG:3857" spherical Mercator, "EPSG:25833" UTM
// zone 33, any other text UTM zone 32.
std::array<double, 2> projectLatLngToCrs(double lat, double lng, const std::string& crs);
// Easting and northing on GRS80 in the given UTM zone.
std::array<double, 2> latLngToUtm(double lat, double lng, int zone);

}  // namespace vantero
