/*
 * Runs the whole calculation for one project: prepare the inputs, loop over the scenarios, add the
 * comparison runs and assemble the result map. The comparison runs change a deep copy of the
 * project and call calculateEnergyBalance again on it, so they pass through the same steps as the
 * main run. Inner runs compute the "mittel" scenario alone and switch further comparisons off,
 * which ends the recursion.
 */
#include "engine/energy/energy_balance.hpp"

#include <utility>

#include "engine/energy/price_status.hpp"
#include "engine/energy/result_map.hpp"
#include "engine/energy/year_loop.hpp"

namespace vantero {

namespace {

constexpr const char* kMainScenarioMissing = "Hauptszenario „mittel“ fehlt.";

// The value must be the JSON boolean true; the number 1 or the text "true" compares unequal and
// counts as off.
bool isTrue(const Json& value) { return value == Json(true); }

// {totals, energyByYear, econ} of the main scenario of an inner run.
Json mainScenarioFigures(const Json& inner) {
    const Json& main = jsonAt(jsonAt(inner, "results"), "mittel");
    Json figures = Json::object();
    figures["totals"] = jsonAt(jsonAt(inner, "year1"), "totals");
    figures["energyByYear"] = jsonAt(main, "energyByYear");
    figures["econ"] = jsonAt(main, "econ");
    return figures;
}

// The result points into in.shading, so in must outlive the inner run, as it does in both callers.
EnergyBalanceOptions innerOptions(const CalculationInputs& in) {
    EnergyBalanceOptions options;
    options.scenarios = mainScenarioOnly(in.scenarios);
    options.shading = in.shading ? &*in.shading : nullptr;
    // The copy without storage may still have phaseComparison enabled, and the phase copies still
    // have their storage. These two flags keep such runs from nesting.
    options.withPhaseComparison = false;
    options.withNoBatteryReference = false;
    return options;
}

// The plant as planned without its storage, for the storage's own economics.
Json runWithoutStorage(const CalculationEngine& engine, const CalculationInputs& in) {
    const bool fullFeedIn = isTrue(jsonAt(in.economics, "fullFeedIn"));
    // Null means that the storage has no economics of its own to compare, or that nobody asked for
    // them.
    if (!in.options.withNoBatteryReference || in.options.energyOnly || !in.storage ||
        isPresent(in.project, "integratedStorage") || isTrue(jsonAt(in.economics, "batteryIncludedInPvPrice")) ||
        fullFeedIn) {
        return nullptr;
    }
    Json copy = deepCopyJson(in.project);
    copy["battery"]["enabled"] = false;
    // The purchase and the replacement must go together with the storage, or the reference would
    // still pay for it.
    copy["economics"]["investBattery"] = 0;
    copy["economics"]["batteryReplaceYear"] = 0;
    Json offers = Json::array();
    // items refers into copy, so the filtered list is built separately and replaces the old one
    // after the loop.
    const Json& items = jsonAt(copy, "offerItems");
    if (items.is_array()) {
        for (const Json& item : items) {
            if (!textIs(jsonAt(item, "category"), "battery")) offers.push_back(item);
        }
    }
    copy["offerItems"] = std::move(offers);
    refreshPriceReview(in.project, copy);

    EnergyBalanceOptions options = innerOptions(in);
    // The electrical data is handed on here, whereas runOnPhases leaves it out because it changes
    // the phases and the inverter size.
    options.electrical = in.electrical ? &*in.electrical : nullptr;
    return mainScenarioFigures(calculateEnergyBalance(engine, copy, options));
}

// The plant on one (p = 1) or three phases with the planner's inverter
// size and investment for that case.
Json runOnPhases(const CalculationEngine& engine, const CalculationInputs& in, int phases) {
    const Json& comparison = jsonAt(in.project, "phaseComparison");
    const Json& acKw = jsonAt(comparison, phases == 1 ? "singlePhaseKw" : "threePhaseKw");
    const Json& invest = jsonAt(comparison, phases == 1 ? "singlePhaseInvest" : "threePhaseInvest");
    // acKw and invest refer into in.project, which stays unchanged, so they can still fill the
    // entry after copy has been edited.
    Json copy = deepCopyJson(in.project);
    copy["phaseComparison"]["enabled"] = false;
    copy["system"]["phases"] = phases;
    copy["system"]["inverterKw"] = acKw;
    copy["economics"]["invest"] = invest;
    copy["electrical"] = nullptr;
    copy.erase("batterySelection");
    copy.erase("compatibilityStatus");
    // Follows the last edit, since it is given the original and the changed project.
    refreshPriceReview(in.project, copy);

    Json figures = mainScenarioFigures(calculateEnergyBalance(engine, copy, innerOptions(in)));
    Json entry = Json::object();
    entry["acKw"] = acKw;
    entry["pvInvest"] = invest;
    for (auto& [key, value] : figures.items()) entry[key] = std::move(value);
    return entry;
}

Json comparePhases(const CalculationEngine& engine, const CalculationInputs& in) {
    if (!in.options.withPhaseComparison || in.options.energyOnly ||
        !isTrue(jsonAt(jsonAt(in.project, "phaseComparison"), "enabled"))) {
        return nullptr;
    }
    Json record = Json::object();
    record["1"] = runOnPhases(engine, in, 1);
    record["3"] = runOnPhases(engine, in, 3);
    return record;
}

}  // namespace

Json mainScenarioOnly(const Json& scenarios) {
    Json list = Json::array();
    if (scenarios.is_array()) {
        for (const Json& scenario : scenarios) {
            // The first match wins, so the list holds one entry at most.
            if (textIs(jsonAt(scenario, "key"), "mittel")) {
                list.push_back(scenario);
                break;
            }
        }
    }
    return list;
}

Json calculateEnergyBalance(const CalculationEngine& engine, const Json& project, const EnergyBalanceOptions& options) {
    CalculationInputs in = prepareCalculationInputs(engine, project, options);
    ScenarioLoopResult loop = runScenarioLoop(engine, in);
    // Checked before the comparison runs, so a project without a first year is refused before
    // further full calculations start.
    requireCondition(loop.year1.has_value(), kMainScenarioMissing);
    Json phases = comparePhases(engine, in);
    Json noBattery = runWithoutStorage(engine, in);
    return assembleResultMap(engine, in, loop, std::move(phases), std::move(noBattery));
}

}  // namespace vantero
