#pragma once
// The plant with its module optimizers against the same plant without
// them, both calculated in full: the extra energy, the optimizers' cost
// and the difference in net present value.
#include <functional>

#include "document/json.hpp"
#include "engine/energy/planning_progress.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kOptimizerComparisonFixedVoltage =
    "Direkter Vergleich ohne Optimierer gilt für normale Stringwechselrichter. Für Festspannungssysteme eine "
    "eigenständig verschaltete Vergleichsvariante verwenden.";

// A full calculation of one project (calculateProject without a cached
// result in the program).
using ProjectCalculation = std::function<Json(const Json& project)>;

// {without, with, extraKwh, extraInvest, deltaNpv} for a project whose
// optimizers are enabled in "buck" mode; any other fails with the
// fixed-voltage sentence before anything is calculated. progress gets
// {message} before each of the two calculations.
Json compareWithoutOptimizers(const Json& project, const ProjectCalculation& calculate,
                              const PlanningProgress& progress, const CancelCheck& checkCancelled = {});

}  // namespace vantero
