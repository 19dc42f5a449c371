#pragma once
// Validation of the module-level optimizer settings,
// system.electricalYield.optimizer.
#include "document/json.hpp"
#include "engine/electrical/electrical_design_checks.hpp"

namespace vantero {

// Without strict only the record's form is checked; strict (calculation
// mode) adds the checks of an enabled optimizer against the adopted design.
// Throws a FormatError at the first broken rule; nothing when there is no
// optimizer record.
void validateYieldOptimizerSettings(const Json& project, bool strict);
void validateYieldOptimizerSettings(const Json& project, bool strict, const ElectricalDesignChecks& checks);

}  // namespace vantero
