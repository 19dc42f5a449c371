/*
 * Runs one calculation callback twice, first on a copy of the project with the optimizers switched
 * off, then on the project itself, and subtracts the first result from the second. Cancellation is
 * checked before each run, and both full results are moved into the returned map beside the
 * differences.
 */
#include "engine/energy/optimizer_comparison.hpp"

#include <optional>
#include <utility>

#include "engine/energy/price_status.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

namespace {

double firstYearPv(const Json& result) { return readNumber(jsonAt(jsonAt(jsonAt(result, "year1"), "totals"), "pv")); }

double mainNpv(const Json& result) {
    return readNumber(jsonAt(jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ"), "npv"));
}

void report(const PlanningProgress& progress, const char* message) {
    if (progress) progress(Json{{"message", message}});
}

}  // namespace

Json compareWithoutOptimizers(const Json& project, const ProjectCalculation& calculate,
                              const PlanningProgress& progress, const CancelCheck& checkCancelled) {
    const Json* settings = readYieldOptimizerSettings(project);
    // The enabled test stands first, so settings is dereferenced only after it has passed.
    requireCondition(isYieldOptimizerEnabled(project) && textIs(jsonAt(*settings, "mode"), "buck"),
                     kOptimizerComparisonFixedVoltage);

    // Only the copy is changed, because the second run still needs the project with its optimizers
    // on.
    Json reference = deepCopyJson(project);
    reference["system"]["electricalYield"]["optimizer"]["enabled"] = false;
    refreshPriceReview(project, reference);

    checkNotCancelled(checkCancelled);
    report(progress, "Referenz ohne Optimierer");
    Json without = calculate(reference);
    checkNotCancelled(checkCancelled);
    report(progress, "Anlage mit Optimierern");
    Json with = calculate(project);

    const std::optional<double> invest = optimizerTotalCost(*settings);
    const double extraKwh = firstYearPv(with) - firstYearPv(without);
    // Unconfirmed prices leave deltaNpv null, while extraKwh is given regardless.
    const Json deltaNpv = arePricesConfirmed(project) ? Json(mainNpv(with) - mainNpv(without)) : Json();

    Json result = Json::object();
    result["without"] = std::move(without);
    result["with"] = std::move(with);
    result["extraKwh"] = extraKwh;
    // An unknown optimizer cost stays null and is not shown as 0.
    result["extraInvest"] = invest ? Json(*invest) : Json();
    result["deltaNpv"] = deltaNpv;
    return result;
}

}  // namespace vantero
