#include "document/number_digits.hpp"

#include <charconv>
#include <cmath>

namespace vantero {

int shortestDigitsInto(double value, char* out, int& pointPosition) {
    char buf[40];
    // Scientific form of the shortest round trip: d[.ddd]e±XX. The fixed
    // form is not used: where the shortest digits and the exact binary
    // expansion are equally long (integer parts of 17 digits and more) it
    // takes the expansion, "123456789012345683968" for 1.2345678901234568e20.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const char* p = buf;
    int n = 0;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') out[n++] = *p;
    }
    while (n > 1 && out[n - 1] == '0') --n;
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exponent);
    pointPosition = exponent + 1;
    return n;
}

DecimalDigits shortestDigits(double value) {
    DecimalDigits d;
    d.negative = std::signbit(value);
    if (value == 0.0) {
        d.digits.assign(1, '0');
        d.pointPosition = 1;
        return d;
    }
    char digits[24];
    const int n = shortestDigitsInto(value, digits, d.pointPosition);
    d.digits.assign(digits, static_cast<std::size_t>(n));
    return d;
}

int writtenDecimals(double value) {
    if (value == 0.0) return 0;
    char digits[24];
    int pointPosition = 0;
    const int n = shortestDigitsInto(value, digits, pointPosition);
    return n > pointPosition ? n - pointPosition : 0;
}

}  // namespace vantero
