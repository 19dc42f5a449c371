#pragma once
// The German texts the results and the reports show for a ground park:
// the loss model paragraph, the labels of the park energy flow steps and the
// label/value rows of grid connection, contract, costs, market and storage.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// A label/value row of a park table.
using ParkRow = std::pair<std::string, std::string>;

// The paragraph on the park loss model: the cell-level model with the radial
// park model behind it while the electrical model is on, else the radial
// hourly model.
std::string describeParkLossModel(const Json& project);

// First-year totals key → label, in the order of the energy flow. With the
// electrical model on, the first two steps carry its labels.
std::vector<std::pair<std::string, std::string>> labelParkLossSteps(const Json& project);

// Grid connection, review state, contract, fee and extra costs, then the
// market and storage rows. Expects a project with a groundPark record.
std::vector<ParkRow> summarizeParkGridAndContract(const Json& project);

// Hourly market profile and park storage; empty unless the park sells by
// direct marketing.
std::vector<ParkRow> summarizeParkMarketAndStorage(const Json& project);

}  // namespace vantero
