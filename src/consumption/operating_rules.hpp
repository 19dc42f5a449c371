#pragma once
// The operating rules consumption.management: import tariff, peak target
// with reserve, discharge threshold, flexible loads and grid charging.
#include "document/json.hpp"

namespace vantero {

// Lenient (saving, opening) or strict (before a calculation) check of the
// project's operating rules; throws a FormatError with the first broken rule.
void validateOperatingRules(const Json& project, bool strict);

Json defaultOperatingRules();
Json newFlexibleLoad();

}  // namespace vantero
