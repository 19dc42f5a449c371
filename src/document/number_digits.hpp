#pragma once
// Shortest round-trip decimal digits of a double, shared by the JSON writer
// and the German display format.
#include <string>

namespace vantero {

struct DecimalDigits {
    bool negative = false;
    std::string digits;     // no leading or trailing zeros ("0" for zero)
    int pointPosition = 0;  // value = 0.digits × 10^pointPosition
};

// value must be finite.
DecimalDigits shortestDigits(double value);

}  // namespace vantero
