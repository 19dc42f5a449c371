#pragma once
#include "document/json.hpp"

namespace vantero {

// Recomputes the planner layout and its adoption on copies and throws a
// FormatError when the project's roof record or surfaces are not current.
void checkAdoptedLayoutIsCurrent(const Json& project);

}  // namespace vantero
