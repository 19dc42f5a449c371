// calculateProject: the full calculation, the reuse of cached energy
// results, and the keys that decide between them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "document/project_document.hpp"
#include "engine/energy/calculation_keys.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/price_status.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Loads the reference data once for the suite and passes the same shared object to the
// calculations. Projects are built anew for each test, so changes stay local.
class CalculationPipeline : public ::testing::Test {
protected:
    // The static member is a plain pointer to the shared pointer, which lets the teardown release
    // the data at a defined time instead of at program exit.
    static void SetUpTestSuite() { data_ = new std::shared_ptr<const Json>(std::make_shared<const Json>(loadReferenceData(assetsDirectory()))); }
    static void TearDownTestSuite() {
        delete data_;
        data_ = nullptr;
    }
    static const std::shared_ptr<const Json>& data() { return *data_; }
    // The example project with confirmed prices, so that every econ record
    // carries figures.
    static Json example() {
        // The confirmation comes last because it has to cover the values set before it. Tests that
        // change a price afterwards confirm again for the same reason.
        Json p = (*data_)->at("exampleProject");
        p["planningWorkflow"] = defaultPlanningWorkflow(true);  // a study: no surveyed roof
        p["scenarios"] = (*data_)->at("scenarios");
        confirmPriceReview(p);
        return p;
    }
    // Without a cached result this is a full calculation; with one, the energy part may be taken
    // from it.
    static Json calculate(const Json& project, Json cached = nullptr) {
        return calculateProject(data(), project, std::move(cached));
    }

private:
    static inline std::shared_ptr<const Json>* data_ = nullptr;
};

// A repeated calculation must give identical bytes, so nothing in the result may depend on the
// time or on an earlier run. Parts that were not asked for are absent, not empty.
TEST_F(CalculationPipeline, SameProjectSameBytes) {
    const Json first = calculate(example());
    EXPECT_EQ(first["_energyReused"], false);
    EXPECT_EQ(first["_energyKey"].get<std::string>().size(), 64u);
    EXPECT_EQ(first["_referenceKey"], computeReferenceKey(*data()));
    EXPECT_FALSE(first.contains("uncertainty"));
    EXPECT_FALSE(first.contains("ggv"));
    EXPECT_TRUE(first["results"]["mittel"]["econ"]["available"].get<bool>());
    EXPECT_EQ(writeJson(calculate(example())), writeJson(first));
}

// Separates changes that touch only the cash flows from those that touch the energy balance. For
// the first kind, the shortcut has to be indistinguishable from a full calculation.
TEST_F(CalculationPipeline, ReuseRecomputesOnlyTheCashFlows) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool reused;
    };
    const Case cases[] = {
        {"price increase", [](Json& p) { p["scenarios"][1]["priceIncrease"] = 0.045; }, true},
        {"electricity price", [](Json& p) { p["economics"]["electricityPrice"] = 41.0; }, true},
        {"discount rate", [](Json& p) { p["economics"]["discountRate"] = 0.05; }, true},
        {"yield factor", [](Json& p) { p["scenarios"][1]["yieldFactor"] = 0.97; }, false},
        {"consumption", [](Json& p) { p["consumption"]["annualKwh"] = 5200; }, false},
    };
    const Json cached = calculate(example());
    for (const Case& c : cases) {
        Json changed = example();
        c.change(changed);
        if (changed["economics"]["priceReview"] != "") confirmPriceReview(changed);
        const Json reused = calculate(changed, cached);
        EXPECT_EQ(reused["_energyReused"], c.reused) << c.name;
        // Without reuse the result is a full calculation already, so there is nothing to compare
        // it with.
        if (!c.reused) continue;
        // What the reuse gives is what a full calculation of the changed
        // project gives, to the byte.
        Json full = calculate(changed);
        // The reuse flag is the one field that may differ, so it is made equal before the byte
        // comparison.
        full["_energyReused"] = true;
        EXPECT_EQ(writeJson(reused), writeJson(full)) << c.name;
        // Proves that the economics were really computed again and not handed back from the cache.
        EXPECT_NE(writeJson(reused["results"]["mittel"]["econ"]), writeJson(cached["results"]["mittel"]["econ"]))
            << c.name;
    }
}

TEST_F(CalculationPipeline, SinglePhaseInvestmentReusesAndUpdatesItsEntry) {
    Json p = example();
    p["phaseComparison"] = parseJson(R"({"enabled":true,"singlePhaseKw":4.6,"threePhaseKw":8.0,
        "singlePhaseInvest":12500,"threePhaseInvest":14000})");
    confirmPriceReview(p);
    const Json cached = calculate(p);
    // The investment falls from 12500 to 11800 while the energy stays the same, so the totals must
    // match the cached ones and the net present value must rise.
    p["phaseComparison"]["singlePhaseInvest"] = 11800;
    confirmPriceReview(p);
    const Json reused = calculate(p, cached);
    EXPECT_EQ(reused["_energyReused"], true);
    EXPECT_EQ(reused["phaseComparison"]["1"]["pvInvest"], 11800);
    EXPECT_EQ(writeJson(reused["phaseComparison"]["1"]["totals"]), writeJson(cached["phaseComparison"]["1"]["totals"]));
    EXPECT_GT(reused["phaseComparison"]["1"]["econ"]["npv"].get<double>(),
              cached["phaseComparison"]["1"]["econ"]["npv"].get<double>());
    // A full calculation of the changed project is the yardstick for the whole entry, not only for
    // the fields checked above.
    Json full = calculate(p);
    EXPECT_EQ(writeJson(reused["phaseComparison"]), writeJson(full["phaseComparison"]));
}

TEST_F(CalculationPipeline, OtherReferenceDataAreNeverReused) {
    Json cached = calculate(example());
    // The energy key still matches here, so this mismatch alone must prevent the reuse.
    cached["_referenceKey"] = std::string(64, '0');
    EXPECT_EQ(calculate(example(), cached)["_energyReused"], false);
    // Starts from a new result with a valid reference key, so that only the energy key is wrong in
    // the second half.
    cached = calculate(example());
    cached["_energyKey"] = "x";
    EXPECT_EQ(calculate(example(), cached)["_energyReused"], false);
}

TEST_F(CalculationPipeline, ReusedTariffMustStillBeValid) {
    Json cached = calculate(example());
    // Marks the cached tariff as estimated. Matching keys are not enough then: the calculation
    // asks for a manual tariff instead of carrying the estimate on.
    cached["tariffInfo"]["estimated"] = true;
    EXPECT_EQ(sentenceOf([&] { calculate(example(), cached); }), kManualTariffRequired);
    Json manual = example();
    manual["economics"]["manualTariffEnabled"] = true;
    manual["economics"]["feedInTariffManual"] = 6.5;
    confirmPriceReview(manual);
    // The same cached result becomes usable once a manual tariff is set. The energy part is
    // reused, and the feed-in tariff comes from the project.
    const Json reused = calculate(manual, cached);
    EXPECT_EQ(reused["_energyReused"], true);
    EXPECT_EQ(reused["feedInTariff"], 6.5);
}

TEST_F(CalculationPipeline, UncertaintyAndPackagePrices) {
    Json p = example();
    p["schemaVersion"] = 26;
    p["yieldUncertainty"] = parseJson(R"({"version":1,"enabled":true,"confirmed":true,"basis":"longTerm",
        "source":"Satellitendaten 2005–2020","correlationSource":"Annahme unabhängig","normalizationFactor":1,
        "years":10,"annualCorrelation":0,"components":[{"id":"wetter","name":"Wetter","source":"Studie",
        "kind":"annual","sigmaPercent":5}],"correlations":[]})");
    const Json withBudget = calculate(p);
    ASSERT_TRUE(withBudget.contains("uncertainty"));
    // With a normalization factor of 1 the median of a single year is the calculated PV yield
    // itself.
    EXPECT_DOUBLE_EQ(withBudget["uncertainty"]["singleYear"]["p50Kwh"].get<double>(),
                     withBudget["year1"]["totals"]["pv"].get<double>());
    // The cached result still contains an uncertainty part. Switching it off must remove that part
    // instead of copying it over.
    p["yieldUncertainty"]["enabled"] = false;
    EXPECT_FALSE(calculate(p, withBudget).contains("uncertainty"));

    Json package = example();
    package["economics"]["batteryIncludedInPvPrice"] = true;
    // When the PV price already includes the storage, its share cannot be separated, so there is
    // no comparison without storage and the entry is null.
    EXPECT_TRUE(calculate(package)["noBattery"].is_null());
}

}  // namespace
}  // namespace vantero
