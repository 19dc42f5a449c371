#pragma once
#include "document/json.hpp"

namespace vantero {

// Throws a FormatError with a German sentence when an inverter/battery
// compatibility rule breaks its rules.
void validateCompatibilityRule(const Json& rule);

}  // namespace vantero
