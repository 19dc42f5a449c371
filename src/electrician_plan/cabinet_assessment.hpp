#pragma once
// The assessment of the existing meter cabinet and the stamp that ties a
// documented assessment to the planning state it was made for.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The stored assessment over its defaults (stored keys win).
Json readCabinetAssessment(const Json& project);
// German sentences naming what the record still lacks; empty when complete.
std::vector<std::string> checkCabinetAssessment(const Json& record);
// SHA-256 over the assessment without its stamp, the connection and metering
// fields of the plan and the plant, design, storage, consumption and shared
// supply sections.
std::string computeCabinetAssessmentStamp(const Json& project);
// The stored assessment as another record's stamp takes it in: its stamp as
// empty text, so documenting the assessment leaves every other stamp (and the
// confirmation resting on it) as it was. An assessment that was never
// documented enters unchanged, and so do values of another shape.
Json assessmentForOtherStamps(const Json& assessment);
// Complete and stamped for the current planning state.
bool isCabinetAssessmentCurrent(const Json& project);
// The status line of the assessment for documents: documented for this
// planning state, stamped for an earlier one, or not yet reviewed.
std::string describeCabinetAssessmentStatus(const Json& project);

}  // namespace vantero
