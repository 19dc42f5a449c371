#pragma once
#include "document/json.hpp"

namespace vantero {

// The offer positions summed by invest category, each line rounded to whole
// cents: {invest, investBattery, investOther} in €. Validates the positions
// first; every sum must lie in 0 to 10,000,000.
Json sumItemsByInvestCategory(const Json& items);

}  // namespace vantero
