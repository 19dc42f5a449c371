#pragma once
// The loss waterfall of the first operating year: from a reference energy
// through every modelled loss and gain to the useful energy, refused when
// the steps do not add up.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kYieldAuditNotClosed = "Verlustnachweis schließt nicht. Ergebnis nicht freigegeben.";

// pvAudit: the audit record of the PV response (kWh per year, before the
// scenario factor, override, degradation and AC limit). totals: year1.totals
// of the main scenario; a missing number counts as 0. scenarioFactor:
// overrideFactor × yieldFactor of "mittel". Returns the yieldAudit record or
// throws a FormatError with kYieldAuditNotClosed.
Json buildYieldAudit(const Json& pvAudit, const Json& totals, bool groundPark, double scenarioFactor);

}  // namespace vantero
