#pragma once
// The cost fingerprint of a project and whether its prices are complete and
// confirmed for exactly that cost state.
#include <string>

#include "document/json.hpp"

namespace vantero {

std::string computeCostFingerprint(const Json& project);
bool arePricesConfirmed(const Json& project);

}  // namespace vantero
