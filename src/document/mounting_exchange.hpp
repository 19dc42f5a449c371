#pragma once
// The state of the exchange with a mounting-system supplier
// (`mountingExchange`, project format 25 and later).
#include "document/json.hpp"

namespace vantero {

// Nothing when the project has no mounting exchange; throws a FormatError
// at the first broken rule otherwise.
void validateMountingExchange(const Json& project);

}  // namespace vantero
