#pragma once
// Adoption of a ready planner layout into the project: the plant surfaces,
// module count and power, the planner without results, the roof snapshot
// and the location in the middle of the laid-out roofs.
#include <string>

#include "document/json.hpp"

namespace vantero {

// A new project document; neither input changes. Throws a FormatError with
// the first broken rule.
Json adoptLayoutIntoProject(const Json& project, const Json& planner);

// The place name an adoption centred at lat, lon (degrees) writes: the
// planner address's city; without one the stored location's name while the
// roofs lie within 5 km of its position; else "Koordinatenstandort".
Json adoptedPlaceName(const Json& location, const Json& address, double lat, double lon);

// "Süd", "Südwest", "West", "Nordwest", "Nord", "Nordost", "Ost", "Südost"
// by the nearest multiple of 45° (halves away from zero).
std::string compassNameForAzimuth(double azimuth);
// The table depth of the roof for its result's orientation, else the
// planner's ("landscape" or portrait).
double tableDepthOfRoof(const Json& roof, const Json& planner);
// True when the parent's id is present and equals the roof's parentRoofId.
bool isDormerOf(const Json& parent, const Json& roof);

}  // namespace vantero
