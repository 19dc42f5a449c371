#pragma once
#include <string>

#include "document/json.hpp"

namespace vantero {

// Fingerprint of the park inputs a park review vouches for: the park without
// its review, the electrician plan without its notes, approval, scope and network studies
// (and the cabinet assessment without its stamp), the surfaces, the roof record, the losses and the commissioning date.
// groundPark must be an object (FormatError otherwise).
std::string computeParkReviewStamp(const Json& project);

}  // namespace vantero
