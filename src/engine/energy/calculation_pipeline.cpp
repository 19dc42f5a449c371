/*
 * Takes a project from its raw form to the finished result and decides whether the energy balance
 * has to run. The project is prepared, opened and validated, then its two keys are compared with
 * those of the cached result. On a match only the cash flows are computed again; otherwise the
 * full balance runs. Both paths then share the closing steps for shared supply and uncertainty,
 * and the keys are stored in the result for the next call.
 */
#include "engine/energy/calculation_pipeline.hpp"

#include <string>
#include <utility>

#include "document/project_document.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_keys.hpp"
#include "engine/energy/cash_flow.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/uncertainty_figures.hpp"
#include "engine/energy/weather_years.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"
#include "engine/parallel/worker_pool.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value == Json(true); }

// The economics the recomputed cash flows start from.
Json workingEconomics(const Json& project) {
    Json economics = jsonAt(project, "economics");
    if (isYieldOptimizerEnabled(project)) {
        const std::optional<double> cost = optimizerTotalCost(*readYieldOptimizerSettings(project));
        economics["investOther"] = readNumber(jsonAt(economics, "investOther")) + cost.value_or(0.0);
    }
    if (isTrue(jsonAt(economics, "unpaidExport"))) economics["postEegValue"] = 0;
    // The same condition as in settleEconomics, so that a reused result carries the same battery
    // costs as a fresh one.
    if (!isTrue(jsonAt(jsonAt(project, "battery"), "enabled")) || isTrue(jsonAt(economics, "fullFeedIn"))) {
        economics["investBattery"] = 0;
        economics["batteryReplaceYear"] = 0;
        economics["batteryReplaceCost"] = 0;
    }
    return economics;
}

// A value that is no text counts as different, so a cached record without keys is not reused.
bool sameText(const Json& a, const std::string& b) { return a.is_string() && a.get_ref<const std::string&>() == b; }

// The cache holds energy results for exactly these inputs and every
// scenario of the project.
bool canReuse(const Json& cached, const Json& project, const std::string& energyKey, const std::string& referenceKey) {
    if (!cached.is_object() || !sameText(jsonAt(cached, "_energyKey"), energyKey) ||
        !sameText(jsonAt(cached, "_referenceKey"), referenceKey)) {
        return false;
    }
    const Json& results = jsonAt(cached, "results");
    const Json& scenarios = jsonAt(project, "scenarios");
    if (!scenarios.is_array()) return false;
    for (const Json& scenario : scenarios) {
        const Json& key = jsonAt(scenario, "key");
        // Reuse moves each scenario's entry out of the cache and reads its yearly energy, so one
        // missing entry rules the whole cache out.
        if (!key.is_string() || !jsonAt(results, key.get_ref<const std::string&>()).is_object()) return false;
    }
    return true;
}

// Holds what all cash flows of one project share, so a call needs only the yearly energy, the
// scenario and possible overrides. It keeps a reference to the project, which therefore has to
// outlive the object.
class CashFlowRecompute {
public:
    CashFlowRecompute(const Json& project, Json economics, double feedInTariffCt)
        : project_(project), economics_(std::move(economics)), feedInTariffCt_(feedInTariffCt),
          pricesConfirmed_(arePricesConfirmed(project)) {}

    // recomputeScenarioEconomics: the econ record of an energyByYear list
    // for a scenario, with overrides laid over the working economics.
    Json operator()(const Json& energyByYear, const Json& scenario, const Json& overrides = Json::object()) const {
        Json inputs = economics_;
        // Overrides replace the working economics, but the tariff and the scenario values are
        // written after them, so an override of those fields has no effect.
        for (const auto& [key, value] : overrides.items()) inputs[key] = value;
        if (isGroundParkProject(project_)) inputs["park"] = jsonAt(project_, "groundPark");
        inputs["feedInTariff"] = feedInTariffCt_;
        inputs["priceIncrease"] = jsonAt(scenario, "priceIncrease");
        inputs["negPriceShare"] = jsonAt(scenario, "negPriceShare");
        inputs["eegYears"] = 20;
        return computeCashFlow(energyByYear, inputs, pricesConfirmed_);
    }

private:
    const Json& project_;
    Json economics_;
    double feedInTariffCt_;
    bool pricesConfirmed_;
};

// Only the cash flows, over the cached energy results.
Json reuseEnergyResults(const Json& project, const Json& economics, Json cached) {
    const bool groundPark = isGroundParkProject(project);
    const bool marketContract = isGroundParkMarketContract(project);
    const Json& contract = jsonAt(jsonAt(project, "groundPark"), "contract");
    const bool unpaidExport = groundPark ? textIs(jsonAt(contract, "kind"), "unpaid")
                                         : isTrue(jsonAt(jsonAt(project, "economics"), "unpaidExport"));
    const bool manual = isTrue(jsonAt(jsonAt(project, "economics"), "manualTariffEnabled"));

    // A copy, because cached is moved into the result further down.
    const Json tariff = jsonAt(cached, "tariffInfo");
    // The check is needed on reuse too: the manual-tariff and unpaid-export switches are not part
    // of the energy key. A project that was calculated with a manual tariff and then had it
    // switched off still matches the cache, but now needs a usable looked-up rate.
    if (!groundPark && !unpaidExport && !manual) {
        requireCondition(!isTrue(jsonAt(tariff, "estimated")) && !jsonAt(tariff, "rate").is_null(),
                         kManualTariffRequired);
    }
    double feedInTariff = 0.0;
    if (unpaidExport) {
        feedInTariff = 0.0;
    } else if (groundPark) {
        feedInTariff = readNumber(jsonAt(contract, "priceCt"));
    } else {
        feedInTariff = manual ? readNumber(jsonAt(jsonAt(project, "economics"), "feedInTariffManual"))
                              : readNumber(jsonAt(tariff, "rate"));
    }

    const Json& scenarios = project["scenarios"];
    // Stays null if no scenario has the key mittel. The run without battery and the phase
    // comparison are both computed with this scenario.
    Json mainScenario;
    for (const Json& scenario : scenarios) {
        if (textIs(jsonAt(scenario, "key"), "mittel")) {
            mainScenario = scenario;
            break;
        }
    }
    const CashFlowRecompute recompute(project, economics, feedInTariff);

    Json result = std::move(cached);
    // The cached project is replaced, since fields outside the energy key may have changed since
    // it was stored.
    result["project"] = project;
    result["priceStatus"] = describePriceStatus(project);
    // With a market contract the value from the cached result is left in place.
    if (!marketContract) result["feedInTariff"] = feedInTariff;
    // The cached flag can be outdated, as economics.unpaidExport does not enter the energy key.
    if (result["connection"].is_object()) result["connection"]["unpaidExport"] = unpaidExport;

    // The entries are moved rather than copied, because they hold the yearly energy lists. Only
    // the scenario and the cash flow in them are replaced; canReuse has already made sure that
    // every key exists.
    Json cachedResults = std::move(result["results"]);
    Json results = Json::object();
    results.get_ref<Json::object_t&>().reserve(scenarios.size());
    for (const Json& scenario : scenarios) {
        const std::string& key = scenario["key"].get_ref<const std::string&>();
        Json entry = std::move(cachedResults[key]);
        entry["scenario"] = scenario;
        entry["econ"] = recompute(jsonAt(entry, "energyByYear"), scenario);
        results[key] = std::move(entry);
    }
    result["results"] = std::move(results);

    Json& noBattery = result["noBattery"];
    if (!noBattery.is_null()) {
        // This run has no storage, so its costs are cleared for it alone; the other economics stay
        // as in the main run.
        Json overrides = Json::object();
        overrides["investBattery"] = 0;
        overrides["batteryReplaceYear"] = 0;
        overrides["batteryReplaceCost"] = 0;
        noBattery["econ"] = recompute(jsonAt(noBattery, "energyByYear"), mainScenario, overrides);
    }
    Json& phases = result["phaseComparison"];
    if (!phases.is_null()) {
        const Json& comparison = jsonAt(project, "phaseComparison");
        // The two runs keep their cached energy and differ here only in the investment. It is read
        // from the project again because the energy key leaves the invest fields out.
        for (const char* phase : {"1", "3"}) {
            Json& entry = phases[phase];
            const Json& invest = jsonAt(comparison, phase[0] == '1' ? "singlePhaseInvest" : "threePhaseInvest");
            entry["pvInvest"] = invest;
            Json overrides = Json::object();
            overrides["invest"] = invest;
            entry["econ"] = recompute(jsonAt(entry, "energyByYear"), mainScenario, overrides);
        }
    }
    result["_energyReused"] = true;
    return result;
}

}  // namespace

// The cached result is taken by value and moved on, so a caller that hands it over with a move
// avoids copying the energy lists. If it is null or does not fit, the full calculation runs.
Json calculateProject(const std::shared_ptr<const Json>& referenceData, const Json& project, Json cached,
                      const CancelCheck& checkCancelled, Json storageCatalog) {
    const CalculationEngine engine(referenceData, std::move(storageCatalog));
    const Json prepared = prepareGgvCalculation(project);
    const Json& installer = jsonAt(prepared, "installer");
    const ProjectDocumentService documents(engine.sharedReferenceData(),
                                           installer.is_object() ? installer : Json::object());
    const Json normalised = documents.openProjectDocument(prepared);
    documents.validateProjectDocument(normalised, true, engine.storageCatalog());
    const Json economics = workingEconomics(normalised);
    // Both keys come from the normalised data and the engine's own reference data, so a later call
    // compares like with like.
    const std::string energyKey = computeEnergyKey(normalised);
    const std::string referenceKey = referenceKeyOf(engine.sharedReferenceData());

    Json result;
    if (canReuse(cached, normalised, energyKey, referenceKey)) {
        result = reuseEnergyResults(normalised, economics, std::move(cached));
    } else {
        // The shading and cell-level loops inside take the check from the pool.
        withCancelCheck(checkCancelled, [&] {
            result = calculateEnergyBalance(engine, normalised);
            // Only a fresh calculation runs this analysis, and it needs the finished balance. A
            // reused result keeps the one it was stored with; the location is part of the energy
            // key, so other weather years lead to a fresh run.
            if (isPresent(jsonAt(normalised, "location"), "weatherYears")) {
                result["weatherAnalysis"] = analyzeWeatherYears(engine, normalised, result, checkCancelled);
            }
        });
        result["_energyReused"] = false;
    }
    // If the battery price is part of the PV price, the cost without battery cannot be told apart,
    // so the comparison is dropped on both paths.
    if (isPresent(normalised, "integratedStorage") || isTrue(jsonAt(economics, "batteryIncludedInPvPrice"))) {
        result["noBattery"] = nullptr;
    }
    // Computed after the cash flows on both paths, so a reused result gets figures that match its
    // new economics.
    if (isTrue(jsonAt(jsonAt(normalised, "ggv"), "enabled"))) {
        result["ggv"] = computeGgvResult(result, engine);
    } else {
        result.erase("ggv");
    }
    // Without a value the entry is removed, so that none from a cached result remains.
    if (std::optional<Json> uncertainty = computeYieldUncertainty(normalised, result)) {
        result["uncertainty"] = std::move(*uncertainty);
    } else {
        result.erase("uncertainty");
    }
    // Written over the cached keys as well; canReuse reads these two entries when the result comes
    // back as cached.
    result["_energyKey"] = energyKey;
    result["_referenceKey"] = referenceKey;
    return result;
}

// Unpacks a worker message and runs the calculation without a cancel check. A missing cached entry
// becomes null, which leads to a full calculation. Only cached and storageCatalog are moved out,
// so the reference to project inside the message stays valid during the call.
Json calculationWorkerEntry(const std::shared_ptr<const Json>& referenceData, Json message) {
    const Json& project = jsonAt(message, "project");
    Json cached = message.is_object() && message.contains("cached") ? std::move(message["cached"]) : Json();
    Json storageCatalog =
        message.is_object() && message.contains("storageCatalog") ? std::move(message["storageCatalog"]) : Json();
    return calculateProject(referenceData, project, std::move(cached), {}, std::move(storageCatalog));
}

}  // namespace vantero
