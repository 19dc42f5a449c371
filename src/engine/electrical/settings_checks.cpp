#include "engine/electrical/settings_checks.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace vantero::settings {

bool numberInRange(const Json& value, double min, double max, bool whole) {
    if (!value.is_number()) return false;
    const double v = readNumber(value);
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
    requireTextMaxLength(value, std::string(label), limit);
}

void checkText(const Json& value, std::string_view prefix, std::string_view key, std::size_t limit) {
    if (value.is_string() && value.get_ref<const std::string&>().size() <= limit) return;
    std::string label(prefix);
    label += key;
    requireTextMaxLength(value, label, limit);
}

namespace {

bool isWhiteSpace(std::uint32_t c) {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return true;
    if (c < 0x80) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

bool isBlank(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t c = b;
        std::size_t len = 1;
        if (b >= 0xF0) {
            len = 4;
            c = b & 0x07;
        } else if (b >= 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if (b >= 0xC0) {
            len = 2;
            c = b & 0x1F;
        }
        if (i + len > text.size()) return false;
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (!isWhiteSpace(c)) return false;
        i += len;
    }
    return true;
}

bool isFilledText(const Json& value) { return value.is_string() && !isBlank(value.get_ref<const std::string&>()); }

}  // namespace vantero::settings
