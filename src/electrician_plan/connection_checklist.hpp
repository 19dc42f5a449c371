#pragma once
// The grid connection checklist of the electrician plan.
#include "document/json.hpp"

namespace vantero {

// The checklist items {id, text, checked, review}; an empty list when the
// plan is not in the planning scope.
Json buildConnectionChecklist(const Json& project);

}  // namespace vantero
