#pragma once
// The planner section of the project document and the sub-records of its
// roofs. Each validator throws a FormatError at the first broken rule and
// changes nothing.
#include "document/json.hpp"

namespace vantero {

// The range of the planner's power limit maxKwp (kWp).
inline constexpr double kPlannerMinPowerLimitKwp = 0.1;
inline constexpr double kPlannerMaxPowerLimitKwp = 1000.0;

void validatePlannerSection(const Json& planner);
// The roof's `table` and the table-related roof values.
void validateModuleTable(const Json& roof);
// The roof's `tracker`; nothing to check without one.
void validateTrackerSettings(const Json& roof);
// A bifacial record; strict also wants a confirmed record with a source.
void validateBifacialSettings(const Json& bifacial, bool strict = false);
// True when the roof's `tracker` has `enabled` exactly true.
bool isTrackerEnabled(const Json& roof);

}  // namespace vantero
