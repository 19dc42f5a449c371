#include "results/result_number_texts.hpp"

#include <cmath>
#include <cstdio>

#include "document/json.hpp"

namespace vantero {

std::string fixedPointText(double value, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return std::isfinite(value) ? numberText(value) : "–";
    if (decimals < 0) decimals = 0;
    // printf rounds exact ties to even. A tie at d decimals is an odd
    // multiple of 2^-(d+1) (5^d must divide the numerator), so scaling by
    // that power of two is exact and shows it; step off the tie away from 0.
    const double scaled = std::ldexp(value, decimals + 1);
    if (scaled == std::floor(scaled) && std::fmod(std::fabs(scaled), 2.0) == 1.0) {
        value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    // "-0.00" reads as a negative value; a rounded zero has no sign.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string exponentText(double value) {
    if (!std::isfinite(value)) return "–";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2e", value);
    std::string text(buffer);
    const std::size_t e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size()) return text;
    std::string exponent = text.substr(e + 2);
    const std::size_t firstDigit = exponent.find_first_not_of('0');
    exponent = firstDigit == std::string::npos ? "0" : exponent.substr(firstDigit);
    return text.substr(0, e + 2) + exponent;
}

}  // namespace vantero
