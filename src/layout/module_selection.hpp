#pragma once
// Removing and shifting selected modules of one laid-out roof: the edit
// becomes the roof's manual layout and passes the layout checks.
#include <cstdint>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// A new planner section with results; the input is not changed. Throws the
// first refusal, the layout's included.
Json editSelectedModules(const Json& planner, std::int64_t roofIndex, const std::vector<std::int64_t>& indices,
                         bool remove, double dx = 0.0, double dy = 0.0);

// The selection widened to whole tables and east-west pairs, in insertion
// order without repeats; "Modulauswahl ist veraltet." for an index off the
// roof's result.
std::vector<std::int64_t> expandModuleSelection(const Json& roof, const std::vector<std::int64_t>& indices);

}  // namespace vantero
