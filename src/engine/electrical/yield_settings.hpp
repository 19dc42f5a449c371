#pragma once
// The electrical yield settings, system.electricalYield: the switch of the
// cell-level annual calculation with its device profiles, thermal model,
// remaining losses, string loop resistances and hybrid device.
#include <string>

#include "document/json.hpp"
#include "engine/electrical/electrical_design_checks.hpp"

namespace vantero {

// Without strict only the record's form is checked, so a stored project
// stays readable; strict (calculation, exports, hand-overs) adds, for an
// enabled record, the agreement with the adopted design, the catalog and
// the weather. Throws a FormatError at the first broken rule; nothing is
// tested when system.electricalYield is absent.
void validateElectricalYieldSettings(const Json& project, bool strict);
void validateElectricalYieldSettings(const Json& project, bool strict, const ElectricalDesignChecks& checks);

// How a DC-coupled battery is balanced, for the form, results and report.
std::string describeDcBatteryModel(const Json& project);

}  // namespace vantero
