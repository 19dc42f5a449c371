/*
 * Reads a text as one finite number, whatever the locale, and returns nothing if any part of it
 * does not fit.
 */
#include "geodata/decimal_text.hpp"

#include <charconv>
#include <cmath>

namespace vantero {

std::optional<double> parseFiniteDecimal(std::string_view text) {
    // from_chars takes no leading "+", which GIS tools do write.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus sign and pass as -5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace vantero
