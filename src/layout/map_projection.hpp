#pragma once
// Forward map projections where planner geometry meets map data: Web
// Mercator (EPSG:3857) and ETRS89 / UTM zones 32 and 33 (EPSG:25832/25833).
#include <array>
#include <string>

#include "document/json.hpp"

namespace vantero {

// [x, y] in metres. "EPSG:3857" is spherical Web Mercator without range
// check; "EPSG:25833" UTM zone 33; any other text UTM zone 32.
std::array<double, 2> projectLatLngToCrs(double lat, double lng, const std::string& crs);
// A JSON [lat, lng] point; entries that are no number read 0.
std::array<double, 2> projectLatLngToCrs(const Json& point, const std::string& crs);
// [easting, northing] on GRS80 for the zone; throws the FormatError of
// validateSiteCoordinates outside Germany's window.
std::array<double, 2> latLngToUtm(double lat, double lng, int zone = 32);
// True when the point, projected into the aerial record's `crs`, lies
// outside its `bbox` [minX, minY, maxX, maxY]; the border counts inside.
bool isOutsideImageBounds(const Json& point, const Json& aerial);

}  // namespace vantero
