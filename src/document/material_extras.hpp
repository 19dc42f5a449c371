#pragma once
#include "document/json.hpp"

namespace vantero {

// The extra material rows (`materialExtras`) that join the bill of
// materials; callers pass an empty list when the project has none.
void validateMaterialExtras(const Json& rows);

}  // namespace vantero
