#pragma once
// Exceedance values (P50 … P99) of the yearly PV energy from the planner's
// uncertainty budget: a normal distribution whose persistent and
// year-to-year variances are combined through the budget's correlations,
// the year-to-year part of a multi-year mean with an AR(1) year correlation.
#include <optional>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kUncertaintyNotNormal =
    "Ertrag oder Streuung erlaubt keine sinnvolle positive Normalverteilung bis P99. Anderes Modell erforderlich.";

// yieldUncertainty.enabled is the boolean true.
bool isYieldUncertaintyEnabled(const Json& project);

// The uncertainty record of a calculation result (reads year1.totals), or
// none while the budget is off. Throws the budget's validation messages and
// kUncertaintyNotNormal.
std::optional<Json> computeYieldUncertainty(const Json& project, const Json& result);

}  // namespace vantero
