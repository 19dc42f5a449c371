#pragma once
// The planned generation of the single-line design: a named inverter and
// planned strings on the modules of the adopted roof layout, tied to that
// layout by a stamp. The single-line model draws it instead of the adopted
// electrical design while the stamp is current.
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// {version 1, enabled false, inverterName "", units 1, strings [], roofStamp ""}.
Json defaultPlannedGeneration();
// The defaults with every key of electricalDesign.singleLine.plannedGeneration
// laid over them (stored keys win, keys without a default are added).
Json readPlannedGeneration(const Json& project);
// enabled of the read record is exactly true.
bool isPlannedGenerationEnabled(const Json& project);
// Lower-case hex SHA-256 of the canonical JSON of roof.spec, roof.surfaces,
// planner.moduleId, system.moduleCount and system.modulePowerWp (null when
// missing). Margins, gaps and everything else of the project stay out.
std::string computeRoofLayoutStamp(const Json& project);
// The record's field rules, then every planned string against the surfaces of
// the adopted roof layout; throws a FormatError with the first broken rule.
void validatePlannedStrings(const Json& project, const Json& record);
// Switched on, valid against the roof layout and stamped for it. A
// FormatError of the checks counts as stale; other errors pass on.
bool isRoofStampCurrent(const Json& project);
// None unless isRoofStampCurrent. Otherwise {sldPlanned true, units,
// inverter {name}, strings [{id, device, tracker (both counted from 0),
// roofIndex, surface (its name), moduleIndices (counted from 0), length}]}.
std::optional<Json> resolvePlannedGeneration(const Json& project);
// The German status sentences of the record; none while it is switched off.
std::vector<std::string> checkPlannedStrings(const Json& project);
// A copy of the edited record ready to store: checked, and when switched on
// checked against the roof layout and stamped with it. A switched-off record
// keeps its earlier stamp. Throws a FormatError with the first broken rule.
Json applyPlannedGenerationEdit(const Json& project, const Json& edited);

}  // namespace vantero
