#pragma once
#include "document/json.hpp"

namespace vantero {

// The state of the project's storage selection against the catalog:
// {status "none" | "unknown" | "compatible" | "conditional" | "blocked",
// reason[, rule]}. A compatible pair turns "blocked" when the planned AC
// power, capacity or storage power left the checked combination.
Json batterySelectionStatus(const Json& project, const Json& catalog);

}  // namespace vantero
