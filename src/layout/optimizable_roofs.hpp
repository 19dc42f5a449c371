#pragma once
// Which areas the layout optimisation may vary.
#include <cstddef>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Ascending roof indices: in a ground project the areas with module
// tables, otherwise the flat and east-west roofs.
std::vector<std::size_t> optimizableRoofIndices(const Json& planner, const Json& project);

}  // namespace vantero
