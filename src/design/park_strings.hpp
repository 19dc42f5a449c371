#pragma once
// String assignment of ground parks to their exact inverter devices.
#include <string>

#include "document/json.hpp"

namespace vantero {

// Counted steps of the search per inverter group, and the refusals of the search.
inline constexpr int kParkSearchStepBudget = 60000;
inline constexpr const char* kParkSearchBudgetRefusal =
    "Parkzuordnung überschreitet das Suchbudget. Gruppen oder MPPT-Aufteilung vereinfachen.";
// Follows "Parkgruppe <group name>".
inline constexpr const char* kParkGroupFitRefusal =
    ": Strings lassen sich mit diesen Geräte-/MPPT-Grenzen nicht vollständig zuordnen.";

// The park form of the electrical record: {fingerprint, module, options,
// groups, parkFingerprint, selected {inverter, devices, units, acKw, strings}}.
Json assignParkStrings(const Json& project, const Json& module, const Json& parkEquipment, const Json& options);

// Lower-case hex SHA-256 of the canonical JSON of the assignment's inputs.
std::string fingerprintParkStringInputs(const Json& project, const Json& module, const Json& parkEquipment,
                                        const Json& options);

}  // namespace vantero
