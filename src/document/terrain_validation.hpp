#pragma once
// The planner's terrain grid record: form, ranges, sources and slopes.
#include "document/json.hpp"

namespace vantero {

// Throws a FormatError at the first broken rule; changes nothing.
void validateTerrain(const Json& terrain);
// True when the record's `review` equals its terrain stamp now.
bool isReviewCurrent(const Json& terrain);

}  // namespace vantero
