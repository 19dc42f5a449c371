/*
 * Tests settings values with a quick check first and calls requireNumberInRange or
 * requireTextMaxLength only when that check fails. Those functions word the refusal, and the label
 * is put together just before the call.
 */
#include "engine/electrical/settings_checks.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "document/trim_text.hpp"

namespace vantero::settings {

bool numberInRange(const Json& value, double min, double max, bool whole) {
    if (!value.is_number()) return false;
    const double v = readNumber(value);
    // With whole set, 24.0 passes and 24.5 does not, since truncation changes it.
    return std::isfinite(v) && v >= min && v <= max && (!whole || v == std::trunc(v));
}

void checkRange(const Json& value, std::string_view label, double min, double max, bool whole) {
    if (numberInRange(value, min, max, whole)) return;
    requireNumberInRange(value, std::string(label), Json(min), Json(max), whole);
}

void checkRange(const Json& value, std::string_view prefix, std::string_view key, double min, double max, bool whole) {
    if (numberInRange(value, min, max, whole)) return;
    std::string label(prefix);
    label += key;
    requireNumberInRange(value, label, Json(min), Json(max), whole);
}

void checkText(const Json& value, std::string_view label, std::size_t limit) {
    // UTF-16 never needs more units than UTF-8 needs bytes.
    if (value.is_string() && value.get_ref<const std::string&>().size() <= limit) return;
    // Failing the byte test is not yet a refusal: 1000 times ä takes 2000 bytes but 1000 UTF-16
    // units, so with a limit of 1500 this call decides.
    requireTextMaxLength(value, std::string(label), limit);
}

void checkText(const Json& value, std::string_view prefix, std::string_view key, std::size_t limit) {
    if (value.is_string() && value.get_ref<const std::string&>().size() <= limit) return;
    std::string label(prefix);
    label += key;
    requireTextMaxLength(value, label, limit);
}

bool isFilledText(const Json& value) { return value.is_string() && !isBlankText(value.get_ref<const std::string&>()); }

}  // namespace vantero::settings
