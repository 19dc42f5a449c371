#include "reports/svg_text.hpp"

#include <cmath>
#include <cstdio>

#include "document/json.hpp"
#include "document/number_digits.hpp"

namespace vantero {

void appendSvgDec(std::string& out, double value) { appendNumberText(out, value); }

void appendSvgInt(std::string& out, long long value) {
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%lld", value);
    out.append(buffer, static_cast<std::size_t>(n));
}

void appendSvgFix2(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "0.00";
        return;
    }
    if (value == 0.0) {
        out += "0.00";
        return;
    }
    if (std::fabs(value) >= 1e15) {
        char wide[400];
        const int n = std::snprintf(wide, sizeof wide, "%.2f", value);
        out.append(wide, static_cast<std::size_t>(n));
        return;
    }
    char digits[32];
    int point = 0;
    const int count = shortestDigitsInto(value, digits, point);
    // Digits of the value scaled by 100, cut to whole units, plus the
    // rounding digit: value = 0.digits × 10^point.
    const int wholeDigits = point + 2;  // digits left of the cut
    unsigned long long units = 0;
    for (int i = 0; i < wholeDigits && i < count; ++i) units = units * 10 + static_cast<unsigned>(digits[i] - '0');
    for (int i = count; i < wholeDigits; ++i) units *= 10;
    if (wholeDigits >= 0 && wholeDigits < count && digits[wholeDigits] >= '5') ++units;
    if (wholeDigits < 0) units = 0;
    const bool negative = value < 0 && units != 0;
    char buffer[40];
    const int n = std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "", units / 100, units % 100);
    out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace vantero
