#pragma once
// The grid connection checklist of the electrician plan, the review stamp
// its notes vouch for, and the metering conflicts it lists.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The checklist items {id, text, checked, review}; an empty list when the
// plan is not in the planning scope.
Json buildConnectionChecklist(const Json& project);
// SHA-256 over the plan without its notes and the sections the notes cover.
std::string computeElectricalReviewStamp(const Json& project);
// Conflicts between the metering concept and the economics, in rule order.
std::vector<std::string> checkMeteringAgainstFeedIn(const Json& project);
// The four advisor questions as "unknown" with the stored answers over them.
Json readMeteringAdvisorAnswers(const Json& project);

}  // namespace vantero
