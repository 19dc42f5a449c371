#pragma once
// The range rule for calendar years and the text of a range bound.
#include <string>

#include "document/json.hpp"

namespace vantero {

// requireNumberInRange for a whole calendar year: the sentence writes its
// bounds as years ("von 2000 bis 2100"), never grouped.
void requireYearInRange(const Json& value, const std::string& label, double min, double max);

// A bound as the range sentence writes it: German, whole bounds whole and
// grouped ("1.000"), others with their declared decimals ("5,5").
std::string rangeBoundText(const Json& bound);

}  // namespace vantero
