#pragma once
// The confirmations a planner gives in a project (prices checked, metering
// concept approved, operating rules checked …) and whether each still
// holds. An edit that ends one is said in the snack bar: the shell compares
// the confirmations held before and after each change.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The labels of the confirmations that hold in project, as their ticks
// read, in a fixed order.
std::vector<std::string> heldConfirmations(const Json& project);

// The labels held in before and no longer in after.
std::vector<std::string> clearedConfirmations(const Json& before, const Json& after);

// "„A“ aufgehoben: …" (or "„A“ und „B“ …"); empty for no labels.
std::string clearedConfirmationsSentence(const std::vector<std::string>& labels);

}  // namespace vantero
