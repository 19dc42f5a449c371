#pragma once
// The progress channel of a planning study: one map per step.
#include <functional>

#include "document/json.hpp"

namespace vantero {

using PlanningProgress = std::function<void(const Json& step)>;

}  // namespace vantero
