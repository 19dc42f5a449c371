#include "document/number_digits.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vantero {

DecimalDigits shortestDigits(double value) {
    DecimalDigits d;
    d.negative = std::signbit(value);
    if (value == 0.0) {
        d.digits.assign(1, '0');
        d.pointPosition = 1;
        return d;
    }
    char buf[64];
    // Scientific form of the shortest round trip: [-]d[.ddd]e±XX
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (s[i] != '.') d.digits += s[i];
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    int exponent = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    d.pointPosition = exponent + 1;
    return d;
}

}  // namespace vantero
