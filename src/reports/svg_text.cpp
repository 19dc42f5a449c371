/*
 * Appends numbers as text to a string the caller owns. appendFixedText does the real work: it
 * rounds on the shortest decimal digits of a value, not on its binary expansion, and appendSvgFix2
 * is its two-decimal case.
 */
#include "reports/svg_text.hpp"

#include <cmath>
#include <cstdio>

#include "document/json.hpp"
#include "document/number_digits.hpp"

namespace vantero {

void appendSvgDec(std::string& out, double value) { appendNumberText(out, value); }

// The longest value needs a sign, 19 digits and the terminator, 21 characters, so the buffer never
// cuts it.
void appendSvgInt(std::string& out, long long value) {
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%lld", value);
    out.append(buffer, static_cast<std::size_t>(n));
}

void appendFixedText(std::string& out, double value, int decimals) {
    decimals = decimals < 0 ? 0 : (decimals > 6 ? 6 : decimals);
    char buffer[400];
    // Non-finite values print as zero. Below 1e12, six decimals keep units near 1e18 at most,
    // within 64 bits; larger values go to snprintf.
    if (!std::isfinite(value) || value == 0.0 || std::fabs(value) >= 1e12) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    char digits[32];
    int point = 0;
    const int count = shortestDigitsInto(value, digits, point);
    // value = 0.digits × 10^point; keep the digits down to the last decimal
    // and round on the next one.
    const int kept = point + decimals;
    // 12.345 with two decimals has digits 12345 and point 2, so four are kept: 1234, raised to
    // 1235 by the following 5, giving "12.35".
    unsigned long long units = 0;
    for (int i = 0; i < kept && i < count; ++i) units = units * 10 + static_cast<unsigned>(digits[i] - '0');
    for (int i = count; i < kept; ++i) units *= 10;
    if (kept >= 0 && kept < count && digits[kept] >= '5') ++units;
    if (kept < 0) units = 0;
    // Tested after rounding, so -0.001 with two decimals reads "0.00" without a sign.
    if (value < 0 && units != 0) out += '-';
    // Digits of units, with the decimal point before the last `decimals`.
    char text[32];
    // Digits come out last first. The loop runs on until one stands before the point: 5 units with
    // two decimals become "0.05".
    int n = 0;
    do {
        text[n++] = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0 || n <= decimals);
    for (int i = n - 1; i >= 0; --i) {
        out += text[i];
        if (i == decimals && decimals > 0) out += '.';
    }
}

void appendSvgFix2(std::string& out, double value) { appendFixedText(out, value, 2); }

}  // namespace vantero
