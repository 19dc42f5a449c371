#pragma once
// The one ordered list of what is still open in the electrician plan, read
// by the plan workspace, the Leitplan file and the plan document.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The German sentences in their fixed order, each once (at its first
// place), always ending with the reminder to match the grid operator's
// concept. Passes on the single-line model's refusals unchanged.
std::vector<std::string> listElectricianPlanOpenPoints(const Json& project);

}  // namespace vantero
