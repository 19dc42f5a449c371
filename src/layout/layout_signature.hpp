#pragma once
// Freezing laid-out roofs as manual layouts and the text by which two
// planner layouts are recognised as the same.
#include <string>

#include "document/json.hpp"

namespace vantero {

// {stamp, orientation, modules} of the roof's current result within planner.
Json freezeRoofLayout(const Json& roof, const Json& planner, Json modules);

// Every roof of the planner gets its current result as manual layout; in place.
void pinCurrentLayoutsAsManual(Json& planner);

// Canonical JSON of one {mounting, azimuth, tilt, table, modules} per roof:
// equal texts mean equal module positions on equally mounted roofs.
std::string layoutSignature(const Json& planner);

// The roof's result.count above 0.
bool isRoofLaidOut(const Json& roof);

}  // namespace vantero
