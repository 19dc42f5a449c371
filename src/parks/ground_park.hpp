#pragma once
// The electrical park model of a ground-mounted project (groundPark):
// inverter groups, transformer stations, contract, costs and the hourly
// market profile with the park storage.
#include <cstddef>
#include <string>

#include "document/json.hpp"

namespace vantero {

// The most the park structure takes, over all its groups: inverters and
// their installed AC power (kW). Every text that names the limit reads it here.
inline constexpr int kParkMaxInverterUnits = 4;
inline constexpr double kParkMaxAcKw = 1000.0;
// Groups and stations, each.
inline constexpr std::size_t kParkMaxEntries = 4;

// "Die Parkstruktur nimmt höchstens 4 Wechselrichter mit zusammen 1.000 kW AC
// auf (in bis zu 4 Gruppen, an bis zu 4 Trafostationen)."
std::string parkStructureLimitText();
// What a larger inverter can still do for an AC-limited plant, as advice
// that stays within what the plant can take: for a park, up to the park
// structure's limit, or, at that limit, the other way (less DC power). A
// project without a park model gets the plain comparison.
std::string largerInverterAdvice(const Json& project);

// The refusal of a park beyond those limits, with what it holds ("… Erfasst
// sind 5 Wechselrichter."); empty within them.
std::string parkLimitRefusal(const Json& groundPark);

// A new park record: not in use, no groups or stations, contract open,
// no costs entered, no market profile.
Json defaultGroundPark();

// Checks the project's groundPark; a project without one passes. Throws a
// FormatError with the German sentence of the first broken rule.
void validateGroundPark(const Json& project);

// Checks the market profile of the project's groundPark; nothing when the
// park or its market is missing. Also run on its own after a CSV import.
void validateParkMarket(const Json& project);

// The sum of units over the park's groups; values that are no numbers
// count as 0.
double countParkInverterUnits(const Json& groundPark);

}  // namespace vantero
