#pragma once
// The German texts the results and the reports show for a ground park.
#include <string>

#include "document/json.hpp"

namespace vantero {

// The paragraph on the park loss model: the cell-level model with the radial
// park model behind it while the electrical model is on, else the radial
// hourly model.
std::string describeParkLossModel(const Json& project);

}  // namespace vantero
