#pragma once
#include "document/json.hpp"

namespace vantero {

// A deep copy of the planner section whose roofs lack their layout `result`.
Json copyPlannerWithoutResults(const Json& planner);

}  // namespace vantero
