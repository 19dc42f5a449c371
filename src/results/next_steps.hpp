#pragma once
// The recommended next steps: findings of the open project and its last
// result, each with its evidence, the action and the workspace section to
// act in; and the one-line planning purpose.
#include <string>

#include "document/json.hpp"

namespace vantero {

// Records {title, evidence, action, step} in rule order; result may be
// null (no calculation yet). Reads only; numbers are read leniently.
Json recommendNextSteps(const Json& project, const Json& result);

// "Hypothetische Sensitivität · keine Kundenempfehlung" for a hypothetical
// planning, else "Kundenplanung am tatsächlichen Standort".
std::string describePlanningPurpose(const Json& project);

}  // namespace vantero
