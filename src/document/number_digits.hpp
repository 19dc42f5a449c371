#pragma once
// Shortest round-trip decimal digits of a double: the one source of digits
// for the JSON writer, the number text in messages and the German display
// format.
#include <string>

namespace vantero {

struct DecimalDigits {
    bool negative = false;
    std::string digits;     // no leading or trailing zeros ("0" for zero)
    int pointPosition = 0;  // value = 0.digits × 10^pointPosition
};

// value must be finite.
DecimalDigits shortestDigits(double value);

// The same digits of |value| (finite, not zero) into out, which holds at
// least 17 characters; returns their count and sets pointPosition.
int shortestDigitsInto(double value, char* out, int& pointPosition);

// The decimals of the shortest form of value (finite): 12 → 0, 0.25 → 2,
// 0.30000000000000004 → 17.
int writtenDecimals(double value);

}  // namespace vantero
