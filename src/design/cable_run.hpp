#pragma once
// Evaluation of one cable record: length, resistance, voltage change, losses
// and the partial protection checks, plain or by laying segments.
#include "document/json.hpp"

namespace vantero {

// Pure function of the record. Missing operating values give an incomplete
// result; a FormatError only from the segment rules or a segment that cannot
// be evaluated.
Json evaluateCableRun(const Json& cable);
// The same, but null instead of the refusal where a laying segment lacks
// current or voltage, for lists that keep such a cable with its values
// open. Malformed segments are still refused.
Json evaluateCableRunOrOpen(const Json& cable);

}  // namespace vantero
