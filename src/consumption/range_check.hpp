#pragma once
// Range and text checks for validators that walk long series: the common
// passing case is decided inline without building a label or a bound, and
// only a failing value goes to the shared check for its message.
#include <cmath>
#include <string>

#include "document/json.hpp"

namespace vantero::consumption_detail {

inline bool numberWithin(const Json& value, double min, double max, bool whole = false) {
    if (!value.is_number()) return false;
    const double x = value.get<double>();
    if (!std::isfinite(x) || x < min || x > max) return false;
    return !whole || std::floor(x) == x;
}

inline void checkRange(const Json& value, const char* label, double min, double max, bool whole = false) {
    if (numberWithin(value, min, max, whole)) return;
    requireNumberInRange(value, label, Json(min), Json(max), whole);
}

inline void checkText(const Json& value, const char* label, std::size_t limit) {
    if (value.is_string() && value.get_ref<const std::string&>().size() <= limit) return;
    requireTextMaxLength(value, label, limit);
}

// requireCondition without building the sentence for a passing check.
inline void require(bool condition, const char* sentence) {
    if (!condition) requireCondition(false, sentence);
}

inline bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// A text that is empty after trimming white space; anything else than a
// text counts as blank.
bool isBlankValue(const Json& value);

}  // namespace vantero::consumption_detail
