#pragma once
// Measured operation against the plan: per month the measured PV energy
// beside the plan's energy of exactly the measured intervals, the plan
// corrected by the measured irradiation, and the suspicious intervals.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kOperationComparisonScope =
    "Vergleich am gleichen AC-Messpunkt. Kalenderzuordnung nach Monat/Tag; PV innerhalb der Planungsstunde gleich "
    "verteilt. POA-Korrektur ist eine lineare Einstrahlungssensitivität, ohne Temperatur-, Verschmutzungs- oder "
    "Alterungskorrektur; keine automatische Fehlerursache. Lücken werden nicht aufgefüllt.";

// operation: a record that passes validateOperatingData; result: a
// calculation result whose year1.sim.pv is the plan's hourly PV energy in
// kWh (8,760 values; also in quarter-hour mode, where intervalSim holds the
// quarters). An hour the series does not reach, or a value that is no
// number, counts 0. Returns {monthly (12), intervals, coverage,
// ignoredLeap, measured, planned, difference, relative, weatherPlanned,
// weatherIntervals, weatherDeviation, warnings, scope}; relative and
// weatherDeviation are null without planned energy. Throws a FormatError.
Json compareOperationWithPlan(const Json& operation, const Json& result);

}  // namespace vantero
