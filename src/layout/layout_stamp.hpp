#pragma once
#include <string>

#include "document/json.hpp"

namespace vantero {

// Fingerprint of everything the module layout of roof depends on.
std::string computeLayoutStamp(const Json& roof, const Json& planner);

}  // namespace vantero
