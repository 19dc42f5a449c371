#pragma once
// What keeps the operator economics of a shared building supply open, said
// as it is: the plant prices still missing (by name) or only their
// confirmation, the building electricity price, the yearly metering and
// administration costs. The results card and the variant comparison name
// these instead of one fixed list.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Each open item as a German clause, in this order; empty when none.
std::vector<std::string> ggvEconomicsOpenItems(const Json& project);

// "Noch offen: <items joined by "; ">.", with the hint that 0 € is a valid
// entry while the metering costs are open; the fixed full list when nothing
// is known to be open.
std::string ggvEconomicsOpenText(const Json& project);

// The refusal of the variant comparison for the variant project: "Für den
// GGV-Variantenvergleich in „<variant>“: <items joined by "; ">."; the fixed
// sentence when nothing is known to be open.
std::string ggvComparisonRefusal(const Json& project);

}  // namespace vantero
