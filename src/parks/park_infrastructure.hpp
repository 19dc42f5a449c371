#pragma once
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Open points of a ground park's electrical infrastructure; empty for a
// project that is no ground park.
std::vector<std::string> checkParkElectricalInfrastructure(const Json& project, bool checkReview = true);

}  // namespace vantero
