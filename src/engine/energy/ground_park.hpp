#pragma once
#include "document/json.hpp"

namespace vantero {

// True when groundPark.enabled is the boolean true.
bool isGroundParkProject(const Json& project);

}  // namespace vantero
