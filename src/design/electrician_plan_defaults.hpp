#pragma once
// The default records of the electrician plan and its scope switch: readers
// that find no plan work on these records.
#include <string>

#include "document/json.hpp"

namespace vantero {

// A new assessment of the existing meter cabinet, nothing assessed yet.
Json defaultAssessmentRecord();
// A new electrician plan: version 2, not selected, everything open.
Json defaultElectricalDesign();
// A new cable record with the given id and the usual low-voltage defaults.
Json newCableRecord(const std::string& id);
// True when the plan belongs to the planning scope: version 1 (documents
// from before the plan became optional) or enabled.
bool isElectricalDesignEnabled(const Json& project);
// A copy of the stored record (the default one when none is stored) at
// version 2 with the plan taken into or out of scope; captured data stay.
Json setElectricalPlanScope(const Json& project, bool enabled);

}  // namespace vantero
