#pragma once
// Adoption of a ready planner layout into the project: the plant surfaces,
// module count and power, the planner without results, the roof snapshot
// and the location in the middle of the laid-out roofs.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

// A new project document; neither input changes. Throws a FormatError with
// the first broken rule.
Json adoptLayoutIntoProject(const Json& project, const Json& planner);

// What the project's plant surfaces hold: each electrical surface at most
// 1.000 kWp, the project at most 5.000 modules. An east-west area gives two
// surfaces of half its power each.
inline constexpr double kMaximumSurfaceKwp = 1000.0;
inline constexpr std::int64_t kMaximumProjectModules = 5000;
// The kWp one area brings to each of its electrical surfaces (half of it for
// an east-west area); 0 without a result.
double areaSurfaceKwp(const Json& roof);
// "Fläche „<name>“: <kwp> kWp; eine Belegungsfläche trägt höchstens 1.000 kWp.
// Fläche teilen (höchstens 20 Flächen)."
std::string surfacePowerRefusal(const std::string& surfaceName, double kwp);
// "Belegung: <count> Module; ein Projekt fasst höchstens 5.000 Module. …"
std::string projectModuleRefusal(std::int64_t moduleCount);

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
