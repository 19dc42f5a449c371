#pragma once
#include "document/json.hpp"

namespace vantero {

// Recomputes the layout of every roof of the planner (a copy) and returns
// it; throws a FormatError when the planner or a manual layout no longer fits.
Json recomputePlannerLayout(Json planner);
// True when any planner roof holds a manual layout.
bool hasManualLayout(const Json& project);

}  // namespace vantero
