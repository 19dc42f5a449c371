/*
 * Decides from a location's JSON and the engine's reference cities whether a site counts as inside
 * the region. Three sources are tried in turn, and the first that applies settles the answer.
 */
#include "engine/irradiance/region.hpp"

namespace vantero {

bool isNrwLocation(const CalculationEngine& engine, const Json& location) {
    const Json& flag = jsonAt(location, "nrw");
    // Only a null flag falls through to the city lookup; any other non-boolean value fails the
    // condition.
    if (!flag.is_null()) {
        requireCondition(flag.is_boolean(), "Regionskennzeichen des Standorts ungültig.");
        return flag.get<bool>();
    }
    const Json& city = jsonAt(location, "city");
    const Json& cities = jsonAt(engine.referenceData(), "cities");
    if (city.is_string() && cities.is_array()) {
        for (const Json& entry : cities) {
            const Json& name = jsonAt(entry, "name");
            if (name.is_string() && name.get_ref<const std::string&>() == city.get_ref<const std::string&>()) {
                const Json& nrw = jsonAt(entry, "nrw");
                // A name match ends the search: without a boolean nrw entry the answer is false,
                // and the coordinates are not consulted.
                return nrw.is_boolean() && nrw.get<bool>();
            }
        }
    }
    const double lat = readNumber(jsonAt(location, "lat"), 0.0);
    const double lon = readNumber(jsonAt(location, "lon"), 0.0);
    return lat > 50.32 && lat < 52.54 && lon > 5.86 && lon < 9.47;
}

}  // namespace vantero
