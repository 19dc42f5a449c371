/*
 * Checks latitude first, then longitude, against fixed inclusive limits; the overload for plain
 * numbers wraps them as JSON and delegates.
 */
#include "geodata/site_coordinates.hpp"

namespace vantero {

void validateSiteCoordinates(const Json& lat, const Json& lng) {
    requireNumberInRange(lat, "Breitengrad", Json(47.0), Json(55.2));
    requireNumberInRange(lng, "Längengrad", Json(5.5), Json(15.5));
}

void validateSiteCoordinates(double lat, double lng) { validateSiteCoordinates(Json(lat), Json(lng)); }

}  // namespace vantero
