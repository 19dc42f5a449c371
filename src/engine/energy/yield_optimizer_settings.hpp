#pragma once
// Read access to the optimizer settings inside the electrical yield record,
// shared by the calculation, the design and the validators.
#include "document/json.hpp"

namespace vantero {

// system.electricalYield.optimizer when it is an object, else nullptr.
const Json* readYieldOptimizerSettings(const Json& project);
// True exactly when the optimizer settings exist and their enabled is true.
bool isYieldOptimizerEnabled(const Json& project);

}  // namespace vantero
