#pragma once
// Which module response block applies to a plant surface.
#include "document/json.hpp"

namespace vantero {

// The surface's own pvResponse when it is not null, else the system's
// (null when neither has one).
const Json& effectiveModuleResponse(const Json& system, const Json& surface);
// True when any surface of the system section has an enabled response block.
bool hasModuleResponseProfile(const Json& system);

}  // namespace vantero
