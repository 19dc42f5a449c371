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
// tested when system.electricalYield is absent. catalog: the product
// catalog, or the part of it the storage check reads (storageCheckCatalog);
// the strict check runs the design search with it, so without one a storage
// chosen from the catalog is refused.
void validateElectricalYieldSettings(const Json& project, bool strict, const Json& catalog = Json());
void validateElectricalYieldSettings(const Json& project, bool strict, const ElectricalDesignChecks& checks,
                                     const Json& catalog = Json());

// How a DC-coupled battery is balanced, for the form, results and report.
std::string describeDcBatteryModel(const Json& project);

}  // namespace vantero
