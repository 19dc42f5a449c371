#pragma once
// The label of one geocoder hit in the planner's address list.
#include <string>

#include "document/json.hpp"

namespace vantero {

// From the hit's `properties`: `name`, the street line (`street` and
// `housenumber`), `postcode` and the city (`city`, else `town`, else
// `village`), missing or empty parts left out, joined by ", ".
std::string formatAddressHit(const Json& hit);

}  // namespace vantero
