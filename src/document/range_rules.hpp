#pragma once
// The range rule for calendar years.
#include <string>

#include "document/json.hpp"

namespace vantero {

// requireNumberInRange for a whole calendar year: the sentence writes its
// bounds as years ("von 2000 bis 2100"), never grouped.
void requireYearInRange(const Json& value, const std::string& label, double min, double max);

}  // namespace vantero
