#pragma once
// The quarter-hour timeline consumption.timeline: vehicles with presence
// windows and a heat pump with water buffer, on a 15-minute axis.
#include "document/json.hpp"

namespace vantero {

// Lenient (saving, opening) or strict (before a calculation) check of the
// project's timeline; throws a FormatError with the first broken rule.
void validateConsumptionTimeline(const Json& project, bool strict);

Json defaultTimelineRecord();
// Vehicle entry with the defaults and an empty id.
Json defaultTimelineVehicle();
// Vehicle entry with the id "ev-" and the current time in microseconds.
Json newTimelineVehicle();

}  // namespace vantero
