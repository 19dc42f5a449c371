#pragma once
// The electrician plan section (electricalDesign): its field rules, the
// validators of its sub-records and the reader of the backup concept.
#include "document/json.hpp"

namespace vantero {

// Nothing when every rule of the section holds; otherwise throws a
// FormatError with the German sentence of the first broken rule.
void validateElectricalDesign(const Json& section);

// Each accepts a missing record (null) and otherwise checks its record like
// validateElectricalDesign.
void validateBackupConceptRecord(const Json& record);
void validateStudiesRecord(const Json& record);
void validateMeteringAdvisorRecord(const Json& record);
void validateCabinetAssessmentRecord(const Json& record);

// A new object: the backup concept of electricalDesign.backup over its
// defaults (stored keys win, further stored keys stay).
Json readBackupConcept(const Json& project);

}  // namespace vantero
