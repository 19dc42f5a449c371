#pragma once
// German display numbers: "." between thousands, "," before decimals,
// rounded half away from zero; "–" for anything that is not a finite number.
#include <string>

#include "document/json.hpp"

namespace vantero {

std::string formatGermanNumber(double value, int decimals = 0);
std::string formatGermanNumber(const Json& value, int decimals = 0);

// Rounds half away from zero at the given number of decimals, on the
// shortest decimal form of the value (so 1.005 rounds to 1.01).
double roundHalfAwayFromZero(double value, int decimals);

}  // namespace vantero
