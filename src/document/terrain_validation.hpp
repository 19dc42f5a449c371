#pragma once
// The planner's terrain grid record: form, ranges, sources and slopes.
#include "document/json.hpp"
#include "document/terrain_review.hpp"

namespace vantero {

// Throws a FormatError at the first broken rule; changes nothing.
void validateTerrain(const Json& terrain);

}  // namespace vantero
