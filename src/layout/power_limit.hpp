#pragma once
#include "document/json.hpp"

namespace vantero {

// Holds the planner's optional maxKwp: manual layouts are never cut (too
// many fails), the rest is shared among the automatic roofs in whole units
// by the largest remainder. Needs every roof's result; may replace the
// results of automatic roofs.
void applyPowerLimit(Json& planner);

}  // namespace vantero
