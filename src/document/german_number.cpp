/*
 * Rounds doubles in decimal and writes them the German way. The rounding works on the shortest
 * decimal digits as text, and both the formatting and the numeric rounding use it, so a threshold
 * tested on a rounded value agrees with the figure printed. The variant without trailing zeros
 * trims the finished text.
 */
#include "document/german_number.hpp"

#include <cmath>

#include "document/number_digits.hpp"

namespace vantero {

namespace {

// Integer and fraction digits of |value| rounded to `decimals` places.
void roundedDigits(double value, int decimals, std::string& integerPart, std::string& fractionPart) {
    const DecimalDigits d = shortestDigits(value);
    const int n = static_cast<int>(d.digits.size());
    // Positions outside the stored digits read as '0', which supplies the zeros after the point in
    // 0.001 and the padding in 2.50.
    const auto digitAt = [&](int k) { return k >= 0 && k < n ? d.digits[static_cast<std::size_t>(k)] : '0'; };
    // value = 0.d1d2… × 10^p: integer digits are k = 0 … p−1, fraction digit j is k = p−1+j.
    std::string fixed;
    for (int k = 0; k < d.pointPosition; ++k) fixed += digitAt(k);
    // Takes one digit more than wanted to decide the rounding. 1.005 at two decimals gives "1005";
    // the last 5 rounds "100" up to "101", so "1" and "01".
    for (int j = 1; j <= decimals + 1; ++j) fixed += digitAt(d.pointPosition - 1 + j);
    const bool roundUp = !fixed.empty() && fixed.back() >= '5';
    if (!fixed.empty()) fixed.pop_back();
    if (roundUp) {
        int i = static_cast<int>(fixed.size()) - 1;
        while (i >= 0 && fixed[static_cast<std::size_t>(i)] == '9') {
            fixed[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++fixed[static_cast<std::size_t>(i)];
        } else {
            // The carry ran through every digit: 9.96 at one decimal goes from "99" to "00" to
            // "100", so "10" and "0". This also turns 0.5 at no decimals, where nothing is left,
            // into "1".
            fixed.insert(fixed.begin(), '1');
        }
    }
    const int fracLen = decimals;
    const int intLen = static_cast<int>(fixed.size()) - fracLen;
    integerPart = intLen > 0 ? fixed.substr(0, static_cast<std::size_t>(intLen)) : "";
    fractionPart = fixed.substr(static_cast<std::size_t>(std::max(intLen, 0)));
    while (fractionPart.size() < static_cast<std::size_t>(fracLen)) fractionPart.insert(fractionPart.begin(), '0');
    std::size_t lead = 0;
    while (lead + 1 < integerPart.size() && integerPart[lead] == '0') ++lead;
    integerPart = integerPart.substr(lead);
    // Values below one without a carry have no integer digit, yet must read "0,25".
    if (integerPart.empty()) integerPart.assign(1, '0');
}

}  // namespace

std::string formatGermanNumber(double value, int decimals) {
    if (!std::isfinite(value)) return "–";
    if (decimals < 0) decimals = 0;
    std::string integerPart;
    std::string fractionPart;
    roundedDigits(value, decimals, integerPart, fractionPart);
    // Judged after rounding, so -0.004 at two decimals reads "0,00" without a minus sign.
    const bool isZero = integerPart == "0" && fractionPart.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (value < 0 && !isZero) out += kGermanMinusSign;  // a person reads a minus sign, not a hyphen
    const std::size_t n = integerPart.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A point goes where a multiple of three digits remains: in 12345 before the 3, giving
        // "12.345".
        if (i > 0 && (n - i) % 3 == 0) out += '.';
        out += integerPart[i];
    }
    if (decimals > 0) {
        out += ',';
        out += fractionPart;
    }
    return out;
}

std::string formatGermanNumber(const Json& value, int decimals) {
    if (!value.is_number()) return "–";
    return formatGermanNumber(readNumber(value), decimals);
}

double roundHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    std::string integerPart;
    std::string fractionPart;
    // Expects decimals of 0 or more; formatGermanNumber raises negative ones to 0, this function
    // does not.
    roundedDigits(value, decimals, integerPart, fractionPart);
    const double magnitude = std::stod(integerPart + (fractionPart.empty() ? "" : "." + fractionPart));
    return value < 0 ? -magnitude : magnitude;
}

std::string formatGermanNumberUpTo(double value, int maxDecimals) {
    std::string text = formatGermanNumber(value, maxDecimals);
    const std::size_t comma = text.find(',');
    // Without a comma the text is whole or "–", and the zeros of "100" must stay.
    if (comma == std::string::npos) return text;
    std::size_t end = text.size();
    while (end > comma + 1 && text[end - 1] == '0') --end;
    // No decimal is left, so the comma goes too: "10,00" becomes "10".
    if (end == comma + 1) --end;
    text.erase(end);
    return text;
}

std::string formatGermanNumberUpTo(const Json& value, int maxDecimals) {
    if (!value.is_number()) return "–";
    return formatGermanNumberUpTo(readNumber(value), maxDecimals);
}

}  // namespace vantero
