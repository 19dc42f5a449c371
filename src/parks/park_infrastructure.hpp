#pragma once
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Open points of a ground park's electrical infrastructure and marketing;
// empty for a project that is no ground park or has nothing open.
std::vector<std::string> checkParkElectricalInfrastructure(const Json& project, bool checkReview = true);

// The marketing texts alone (no prefix); empty unless a ground park sells
// under a market contract.
std::vector<std::string> checkParkMarketInputs(const Json& project);

}  // namespace vantero
