#pragma once
// The electrical park model of a ground-mounted project (groundPark):
// inverter groups, transformer stations, contract, costs and the hourly
// market profile with the park storage.
#include "document/json.hpp"

namespace vantero {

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
