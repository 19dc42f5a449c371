#pragma once
// The planned generation as the single-line model sees it.
#include <optional>

#include "document/json.hpp"

namespace vantero {

// The switch of the planned generation record is on.
bool isPlannedGenerationOn(const Json& project);
// The resolved planned generation; none while it does not fit the roof.
std::optional<Json> currentPlannedGeneration(const Json& project);

}  // namespace vantero
