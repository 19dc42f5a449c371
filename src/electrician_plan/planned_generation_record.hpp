#pragma once
// The field rules of the planned generation (singleLine.plannedGeneration)
// and the module number syntax of a planned string.
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Nothing for a missing record (null); otherwise throws a FormatError with
// the first broken rule.
void validatePlannedGenerationRecord(const Json& record);

// Module numbers such as "1-10" or "1,2,5-8" as zero-based indices in the
// order of the text; throws a FormatError on the first broken rule.
std::vector<int> parseModuleNumbers(std::string_view text);

}  // namespace vantero
