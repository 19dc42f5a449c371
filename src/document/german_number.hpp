#pragma once
// German display numbers: "." between thousands, "," before decimals, the
// minus sign "−" (U+2212) before a negative figure, rounded half away from
// zero; "–" for anything that is not a finite number.
#include <string>

#include "document/json.hpp"

namespace vantero {

// The minus sign of a negative display figure.
inline constexpr const char* kGermanMinusSign = "\u2212";

std::string formatGermanNumber(double value, int decimals = 0);
std::string formatGermanNumber(const Json& value, int decimals = 0);

// Rounds half away from zero at the given number of decimals, on the
// shortest decimal form of the value (so 1.005 rounds to 1.01).
double roundHalfAwayFromZero(double value, int decimals);

// Like formatGermanNumber, rounded at maxDecimals but without trailing
// zeros: 10 gives "10", 7.36 "7,36". Three fixed decimals ("10,000") read
// as a thousands separator to many.
std::string formatGermanNumberUpTo(double value, int maxDecimals);
std::string formatGermanNumberUpTo(const Json& value, int maxDecimals);

}  // namespace vantero
