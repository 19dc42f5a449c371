/*
 * Turns a sheet number into text for SVG attributes, keeping fixed whole numbers apart from reals
 * and writing no exponents.
 */
#include "single_line/sheet_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "document/json.hpp"

namespace vantero {

void appendSheetNumber(std::string& out, SheetNumber number) {
    // Large enough for any finite double in positional digits: the largest has 309 digits, the
    // smallest needs a little over 320 places.
    char buf[400];
    const double v = number.value();
    if (number.isFixed()) {
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(v)).ptr;
        out.append(buf, end);
        return;
    }
    const double magnitude = std::fabs(v);
    if (magnitude != 0.0 && std::isfinite(v) && (magnitude < 1e-6 || magnitude >= 1e21)) {
        // Positional digits of the shortest round trip: an exponent is no
        // SVG coordinate every renderer reads alike.
        const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        if (result.ec != std::errc()) throw std::logic_error("sheet number out of range");
        out.append(buf, result.ptr);
        // Fixed notation writes 1e21 without a point, which would make the real look like a fixed
        // number.
        if (std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)).find('.') == std::string_view::npos)
            out += ".0";
        return;
    }
    appendNumberText(out, v);
}

std::string sheetNumberText(SheetNumber number) {
    std::string out;
    appendSheetNumber(out, number);
    return out;
}

}  // namespace vantero
