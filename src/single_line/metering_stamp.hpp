#pragma once
// The stamp that ties an approval of the metering concept to the planning
// state it was given for, and whether the recorded approval still holds.
#include <string>

#include "document/json.hpp"

namespace vantero {

// Lower-case hex SHA-256 of the canonical JSON of the plan's connection and
// metering fields (the default plan's when none is stored), the sections
// system, electrical, battery, ggv and groundPark, the metering settings of
// the single-line design and economics.fullFeedIn. meteringApproved and
// meteringStamp stay out, so recording an approval keeps the stamp; the
// cabinet assessment enters without its own stamp, so documenting it keeps
// the approval.
std::string computeMeteringStamp(const Json& project);
// meteringApproved exactly true, no metering conflict with the feed-in, and
// the stored meteringStamp equal to computeMeteringStamp.
bool isMeteringApprovalCurrent(const Json& project);

}  // namespace vantero
