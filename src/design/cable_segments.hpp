#pragma once
// The laying segments of one cable of the electrician plan.
#include "document/json.hpp"

namespace vantero {

// Nothing when the cable has no segments; otherwise throws a FormatError
// with the first broken rule of the segment list.
void validateCableSegments(const Json& cable);

}  // namespace vantero
