#pragma once
#include <cstddef>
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

// The name of the system surface at index, or "Fläche <index + 1>" for one
// without a name (a new project's first surface has an empty one).
std::string parkSurfaceName(const Json& surface, std::size_t index);

}  // namespace vantero
