#pragma once
#include <string>

#include "document/json.hpp"

namespace vantero {

// Fingerprint of the park inputs a park review vouches for: the park without
// its review, the electrician plan without its notes, approval, scope and network studies
// (and the cabinet assessment without its stamp), the surfaces, the roof record, the losses and the commissioning date.
// groundPark must be an object (FormatError otherwise).
std::string computeParkReviewStamp(const Json& project);

// The stamp the stored groundPark.inputReview is held against: the one above,
// or the one stored before the network studies were left out (studies
// included) when only that matches, so a park reviewed earlier stays
// reviewed and fingerprints carrying its stamp stay as they were.
// groundPark must be an object (FormatError otherwise).
std::string parkReviewStampInForce(const Json& project);

// Whether the stored park review is set and vouches for the project as it stands.
bool isParkReviewCurrent(const Json& project);

}  // namespace vantero
