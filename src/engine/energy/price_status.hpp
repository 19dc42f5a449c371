#pragma once
// The cost fingerprint of a project and whether its prices are complete and
// confirmed for exactly that cost state.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

std::string computeCostFingerprint(const Json& project);
bool arePricesConfirmed(const Json& project);
// German labels of the missing or unconfirmed prices; empty when complete.
std::vector<std::string> listMissingPrices(const Json& project);
// {complete, label, missing, message} of the project's price state.
Json describePriceStatus(const Json& project);

}  // namespace vantero
