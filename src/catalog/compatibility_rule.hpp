#pragma once
#include "document/json.hpp"

namespace vantero {

// Throws a FormatError when an inverter/battery compatibility rule record
// breaks a rule.
void validateCompatibilityRule(const Json& rule);

}  // namespace vantero
