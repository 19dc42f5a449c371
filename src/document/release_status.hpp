#pragma once
#include <string>

#include "document/json.hpp"

namespace vantero {

// The release record of a catalog article: draft, released or blocked, with
// the review evidence a release needs. Throws a FormatError at the first
// broken rule; "today" is the local date of activeClock().
void validateReleaseStatus(const Json& release);
// Same check; the sentences are fixed, so the label does not enter them.
void validateReleaseStatus(const Json& release, const std::string& label);

}  // namespace vantero
