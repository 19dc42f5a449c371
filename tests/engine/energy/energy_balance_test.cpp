// The calculation entry on the reference data's example project (Berlin,
// 9.6 kWp south at 35°, 8 kW inverter, 10 kWh storage, 4,500 kWh h0).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/project_document.hpp"
#include "engine/energy/calculation_inputs.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/year_loop.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Limits a calculation to its first year and leaves out the economics, the no-storage reference
// and the phase comparison.
EnergyBalanceOptions energyOnly() {
    EnergyBalanceOptions options;
    options.energyOnly = true;
    return options;
}

// Holds one engine for the whole suite, so the reference data is loaded once. Tests reach it only
// as const and change their own copy of the example project, which keeps them independent of their
// order.
class EnergyBalance : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the engine lives until TearDownTestSuite
    // deletes it.
    static void SetUpTestSuite() {
        engine_ = new CalculationEngine(std::make_shared<const Json>(loadReferenceData(assetsDirectory())));
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    static const CalculationEngine& engine() { return *engine_; }
    // The example project as a hypothetical study: it has no surveyed roof,
    // so a customer planning would first ask for the building checks.
    static Json example() {
        // A copy, so a test may change its project without touching the shared reference data.
        Json p = engine_->referenceData()["exampleProject"];
        p["planningWorkflow"] = defaultPlanningWorkflow(true);
        // The scenarios lie beside the example project in the reference data and have to be copied
        // into it.
        p["scenarios"] = engine_->referenceData()["scenarios"];
        return p;
    }
    static Json calculate(const Json& project, const EnergyBalanceOptions& options = {}) {
        return calculateEnergyBalance(engine(), project, options);
    }
    // Joins the keys in their stored order, each followed by a comma, so one comparison covers
    // names, order and completeness. Expected strings therefore end with a comma too.
    static std::string keysOf(const Json& object) {
        std::string keys;
        for (const auto& [key, value] : object.items()) keys += key + ",";
        return keys;
    }

private:
    // Owned by the suite: set in SetUpTestSuite and null again after teardown, so the helpers
    // above may be called only from within a test.
    static inline CalculationEngine* engine_ = nullptr;
};

TEST_F(EnergyBalance, ExampleProjectResultMap) {
    const Json r = calculate(example());
    EXPECT_EQ(keysOf(r),
              "calculationModel,priceStatus,connection,phaseComparison,project,kwp,year,load,specificYield,"
              "baseSpecificYield,tariffInfo,tariffSource,tariffSourceUrl,feedInTariff,feedCap,yieldAudit,year1,"
              "results,noBattery,ghiYear,horizon,");
    EXPECT_EQ(r["calculationModel"]["version"], 6);
    EXPECT_EQ(r["calculationModel"]["shading"], "Keine geometrische Verschattungsrechnung");
    EXPECT_EQ(r["calculationModel"]["power"], "Linearer Leistungsansatz mit pauschalem Verlustfaktor");
    EXPECT_EQ(r["year"], 2027);
    EXPECT_EQ(r["horizon"], 20);
    EXPECT_EQ(r["kwp"], 9.6);
    // Zero stands for no export limit, not for a ban on feeding in.
    EXPECT_EQ(r["feedCap"], 0.0);
    EXPECT_TRUE(r["phaseComparison"].is_null());
    EXPECT_EQ(keysOf(r["results"]), "konservativ,mittel,optimistisch,");
    for (const char* key : {"konservativ", "mittel", "optimistisch"}) {
        EXPECT_EQ(r["results"][key]["energyByYear"].size(), 20u) << key;
        EXPECT_TRUE(r["results"][key]["econ"].is_object()) << key;
    }
    EXPECT_EQ(keysOf(r["noBattery"]), "totals,energyByYear,econ,");
    EXPECT_EQ(r["noBattery"]["energyByYear"].size(), 20u);
    EXPECT_EQ(r["noBattery"]["totals"]["charge"], 0.0);

    const Json& y1 = r["year1"];
    EXPECT_EQ(keysOf(y1), "sim,intervalMinutes,intervalModel,totals,monthly,days,");
    EXPECT_EQ(y1["intervalMinutes"], 60);
    EXPECT_EQ(y1["sim"]["pv"].size(), 8760u);
    EXPECT_EQ(y1["monthly"]["pv"].size(), 12u);
    EXPECT_EQ(y1["days"]["summer"]["soc"].size(), 24u);
    // The detailed first year is year 1 of the main scenario "mittel". Comparing the written JSON
    // demands the same keys, order and digits, with no tolerance.
    EXPECT_EQ(writeJson(y1["totals"]), writeJson(r["results"]["mittel"]["energyByYear"][0]));
    const double pv = y1["totals"]["pv"].get<double>();
    EXPECT_GT(pv, 8000.0);
    // Yearly PV per installed kWp; the lower bound of 8,000 kWh above corresponds to about 833
    // kWh/kWp.
    EXPECT_DOUBLE_EQ(r["specificYield"].get<double>(), pv / 9.6);
    EXPECT_TRUE(y1["totals"]["balance"]["passed"].get<bool>());
    // Same plant and load with and without storage: the storage must raise self-use.
    EXPECT_GT(y1["totals"]["selfUse"].get<double>(), r["noBattery"]["totals"]["selfUse"].get<double>());

    // The example is monofacial: the rear row is there with nothing in it.
    const Json& audit = r["yieldAudit"];
    EXPECT_TRUE(audit["passed"].get<bool>());
    // The flag proves that the row exists; without it the loop would also pass if no row had the
    // key "rear".
    bool rear = false;
    for (const Json& row : audit["rows"]) {
        if (row["key"] == "rear") {
            rear = true;
            EXPECT_EQ(row["deltaKwh"], 0.0);
        }
    }
    EXPECT_TRUE(rear);
    // Useful energy is what is fed in plus what is used on site, so grid import does not count
    // towards it.
    EXPECT_DOUBLE_EQ(audit["usefulKwh"].get<double>(),
                     y1["totals"]["feed"].get<double>() + y1["totals"]["selfUse"].get<double>());
}

TEST_F(EnergyBalance, YieldOverrideDegradationAndScenarioFactors) {
    // Without an inverter limit the year's PV is the series times f exactly.
    Json p = example();
    p["system"]["inverterKw"] = 0;
    const Json plain = calculate(p);
    // Yield before any override. An override of 1000 is applied as the factor 1000 / base; with a
    // base of 800, for example, that would be 1.25.
    const double base = plain["baseSpecificYield"].get<double>();
    p["system"]["specificYieldOverride"] = 1000;
    const Json r = calculate(p);
    const Json& mittel = r["results"]["mittel"]["energyByYear"];
    // The override factor 1000 / base meets 1,000 kWh/kWp in year 1 of "mittel".
    EXPECT_NEAR(mittel[0]["pv"].get<double>(), 1000.0 * 9.6, 1e-6);
    // The override scales the other scenarios by the same factor and does not set them to 1,000
    // kWh/kWp. Dividing by the plain run cancels the scenario's own yield factor and leaves 1000 /
    // base.
    EXPECT_NEAR(r["results"]["konservativ"]["energyByYear"][0]["pv"].get<double>() /
                    plain["results"]["konservativ"]["energyByYear"][0]["pv"].get<double>(),
                1000.0 / base, 1e-12);
    // Year 10 with the default degradation 0.005: f = 0.995^9.
    EXPECT_NEAR(mittel[9]["pv"].get<double>() / mittel[0]["pv"].get<double>(), std::pow(0.995, 9), 1e-12);
    // The base yield is still reported without the override, so it stays the same in both runs.
    EXPECT_DOUBLE_EQ(r["baseSpecificYield"].get<double>(), base);
}

TEST_F(EnergyBalance, StorageReplacementYearStartsEmptyWithFullCapacity) {
    // Arguments are the year and the replacement year. Before the replacement the age is year − 1
    // (11 gives 10), from then on it is year − replacement year (12 gives 0, 13 gives 1). A
    // replacement year of 0 means none, so year 13 gives 12.
    EXPECT_EQ(storageAgeYears(11, 12), 10);
    EXPECT_EQ(storageAgeYears(12, 12), 0);
    EXPECT_EQ(storageAgeYears(13, 12), 1);
    EXPECT_EQ(storageAgeYears(13, 0), 12);
    Json p = example();
    p["economics"]["batteryReplaceYear"] = 12;
    p["economics"]["batteryReplaceCost"] = 4000;
    // Index 0 is year 1, so years[11] is year 12. The list is copied because the calculated result
    // is a temporary that ends with this statement.
    const Json years = calculate(p)["results"]["mittel"]["energyByYear"];
    // The new storage of year 12 serves more than the aged one of year 11;
    // from year 13 on it ages again.
    EXPECT_GT(years[11]["discharge"].get<double>(), years[10]["discharge"].get<double>());
    EXPECT_LT(years[12]["discharge"].get<double>(), years[11]["discharge"].get<double>());
    // The new storage takes over no charge from the old one, whatever level year 11 ended with.
    EXPECT_EQ(years[11]["storageStartKwh"], 0.0);
}

TEST_F(EnergyBalance, ExportLimitRules) {
    struct Case {
        const char* name;
        const char* project;
        double kwp;
        double limitKw;
    };
    // Zero again means unlimited. A roof is capped at 60 % of its kWp only when feedInLimit is
    // set. A park takes its connection power, and with feedInLimit the smaller of the two: 600 kW
    // out of 900 kW and 0.6 · 1000 kW.
    const Case cases[] = {
        {"roof without limit", R"({"system":{"feedInLimit":false}})", 9.6, 0.0},
        {"roof at 60 %", R"({"system":{"feedInLimit":true}})", 9.6, 0.6 * 9.6},
        {"park at its connection", R"({"groundPark":{"enabled":true},"system":{"feedInLimit":false},
            "electricalDesign":{"exportKw":900}})", 1000.0, 900.0},
        {"park connection above 60 %", R"({"groundPark":{"enabled":true},"system":{"feedInLimit":true},
            "electricalDesign":{"exportKw":900}})", 1000.0, 600.0},
        {"park without connection", R"({"groundPark":{"enabled":true},"system":{}})", 1000.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(exportLimitKw(parseJson(c.project), c.kwp), c.limitKw) << c.name;

    Json p = example();
    p["system"]["feedInLimit"] = true;
    const Json r = calculate(p, energyOnly());
    EXPECT_DOUBLE_EQ(r["feedCap"].get<double>(), 0.6 * 9.6);
    double peak = 0.0;
    // The example runs in 60-minute intervals, so kWh per interval equals mean kW and can be
    // compared with the limit directly.
    for (const Json& v : r["year1"]["sim"]["feed"]) peak = std::max(peak, v.get<double>());
    // The cap is 5.76 kW; the small margin only absorbs rounding.
    EXPECT_LE(peak, 0.6 * 9.6 + 1e-9);
}

TEST_F(EnergyBalance, NoStorageReferenceOnlyWhereTheStorageHasItsOwnPrice) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
    };
    // In each case there is no separately priced storage in use to compare against: its cost is
    // part of the PV price, full feed-in leaves it uncharged, or it is switched off.
    const Case cases[] = {
        {"storage in the PV price", [](Json& p) { p["economics"]["batteryIncludedInPvPrice"] = true; }},
        {"full feed-in", [](Json& p) { p["economics"]["fullFeedIn"] = true; }},
        {"no storage", [](Json& p) { p["battery"]["enabled"] = false; }},
    };
    for (const Case& c : cases) {
        Json p = example();
        c.change(p);
        const Json r = calculate(p);
        EXPECT_TRUE(r["noBattery"].is_null()) << c.name;
    }
}

TEST_F(EnergyBalance, FullFeedInDrawsTheWholeConsumptionFromTheGrid) {
    Json p = example();
    p["economics"]["fullFeedIn"] = true;
    p["economics"]["manualTariffEnabled"] = true;
    p["economics"]["feedInTariffManual"] = 12.0;
    const Json totals = calculate(p, energyOnly())["year1"]["totals"];
    EXPECT_EQ(totals["selfUse"], 0.0);
    EXPECT_EQ(totals["charge"], 0.0);
    // No PV or storage energy reaches the load, so import has to equal the load.
    EXPECT_DOUBLE_EQ(totals["imp"].get<double>(), totals["load"].get<double>());
    // The hourly load must still add up to the example's yearly consumption; the tolerance covers
    // summing over the year.
    EXPECT_NEAR(totals["load"].get<double>(), 4500.0, 1e-6);
}

TEST_F(EnergyBalance, EnergyOnlyAndPhaseComparison) {
    Json p = example();
    // Enabled on purpose for both runs below: the energy-only run must skip the comparison even
    // though the project asks for it.
    p["phaseComparison"] = parseJson(R"({"enabled":true,"singlePhaseKw":4.6,"threePhaseKw":8.0,
        "singlePhaseInvest":12500,"threePhaseInvest":14000})");
    const Json oneYear = calculate(p, energyOnly());
    // One year instead of the example's 20.
    EXPECT_EQ(oneYear["horizon"], 1);
    EXPECT_TRUE(oneYear["noBattery"].is_null());
    EXPECT_TRUE(oneYear["phaseComparison"].is_null());
    for (const char* key : {"konservativ", "mittel", "optimistisch"}) {
        EXPECT_TRUE(oneYear["results"][key]["econ"].is_null()) << key;
        EXPECT_EQ(oneYear["results"][key]["energyByYear"].size(), 1u) << key;
    }

    const Json r = calculate(p);
    const Json& phases = r["phaseComparison"];
    ASSERT_TRUE(phases.is_object());
    EXPECT_EQ(keysOf(phases["1"]), "acKw,pvInvest,totals,energyByYear,econ,");
    EXPECT_EQ(phases["1"]["acKw"], 4.6);
    // The investment is taken from the comparison's own settings, not from the project's
    // economics.
    EXPECT_EQ(phases["1"]["pvInvest"], 12500);
    EXPECT_EQ(phases["3"]["acKw"], 8.0);
    // The smaller single-phase inverter cuts more.
    EXPECT_GT(phases["1"]["totals"]["acClipping"].get<double>(), phases["3"]["totals"]["acClipping"].get<double>());
    // The three-phase variant has the same 8 kW as the example's inverter, so it must reproduce
    // the main calculation exactly.
    EXPECT_EQ(writeJson(phases["3"]["totals"]), writeJson(r["year1"]["totals"]));
}

TEST_F(EnergyBalance, TariffRefusalsAndUnpaidExport) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* sentence;
    };
    const Case cases[] = {
        {"outside the stored periods",
         [](Json& p) {
             p["system"]["commissioningDate"] = "2099-06-01";
         },
         "Inbetriebnahme außerhalb der hinterlegten EEG-Zeiträume. Geprüfte manuelle Vergütung erforderlich."},
        {"above the largest class",
         [](Json& p) {
             // Power and module count change together: 150 kWp over 375 modules is 400 W per
             // module.
             p["system"]["surfaces"][0]["kwp"] = 150.0;
             p["system"]["surfaces"][0]["modules"] = 375;
         },
         "Über 100 kWp: Einspeiseerlös manuell festlegen."},
    };
    for (const Case& c : cases) {
        Json p = example();
        c.change(p);
        EXPECT_EQ(sentenceOf([&] { calculate(p, energyOnly()); }), c.sentence) << c.name;
        // The project keeps the date or size that was just refused. Declaring the export unpaid
        // removes the need for a tariff, so the same input now calculates with a tariff of 0.
        p["economics"]["unpaidExport"] = true;
        const Json r = calculate(p, energyOnly());
        EXPECT_EQ(r["feedInTariff"], 0.0) << c.name;
        EXPECT_EQ(r["connection"]["unpaidExport"], true) << c.name;
        EXPECT_EQ(r["project"]["economics"]["postEegValue"], 5.0) << c.name;  // the project keeps its own value
    }
}

TEST_F(EnergyBalance, SpringTwentySevenCalculatesWithTheStatutoryRate) {
    // The period 2027-02-01 to 2027-07-31 of shared/data/eeg/eeg2023_pv_einspeiseverguetung.csv:
    // teil_le10 7.62 and voll_le10 12.09 ct/kWh; the example has 9.6 kWp, all in the first class.
    Json p = example();
    // Date and year are set together so that they do not contradict each other.
    p["system"]["commissioningDate"] = "2027-05-01";
    p["system"]["commissioningYear"] = 2027;
    Json r = calculate(p, energyOnly());
    // A stored period covers the date, so the rate is not marked as estimated.
    EXPECT_EQ(r["tariffInfo"]["estimated"], false);
    EXPECT_EQ(r["tariffInfo"]["period"]["from"], "2027-02-01");
    EXPECT_EQ(r["feedInTariff"], 7.62);
    // Only the feed-in mode changes; the same date and size now select the full feed-in rate.
    p["economics"]["fullFeedIn"] = true;
    r = calculate(p, energyOnly());
    EXPECT_EQ(r["feedInTariff"], 12.09);
}

TEST_F(EnergyBalance, RefusedInputGivesGermanSentences) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        // A null sentence means that the wording is left open and only some message is required.
        const char* sentence;
    };
    const Case cases[] = {
        {"commissioning year as text without a date",
         [](Json& p) {
             // With an empty date the year has to stand on its own. "2026" lies within the range
             // but is text, not a number, and is refused.
             p["system"]["commissioningDate"] = "";
             p["system"]["commissioningYear"] = "2026";
         },
         "Inbetriebnahmejahr: gültige Zahl von 2024 bis 2100 erforderlich."},
        {"vehicle mode as number", [](Json& p) { p["consumption"]["ev"]["mode"] = 3; }, "Ladefenster ungültig."},
        {"unknown load profile", [](Json& p) { p["consumption"]["profile"] = "x9"; }, nullptr},
    };
    for (const Case& c : cases) {
        Json p = example();
        c.change(p);
        const std::string sentence = sentenceOf([&] { calculate(p); });
        if (c.sentence != nullptr) {
            EXPECT_EQ(sentence, c.sentence) << c.name;
        } else {
            EXPECT_FALSE(sentence.empty()) << c.name;
        }
    }
    // Scenarios of a caller that lack the main scenario cannot give a result.
    EnergyBalanceOptions options;
    // This list holds only "konservativ". The first-year result is taken from "mittel", so a list
    // without it has to be refused.
    options.scenarios = parseJson(R"([{"key":"konservativ","yieldFactor":0.95,"priceIncrease":0,"negPriceShare":0}])");
    EXPECT_EQ(sentenceOf([&] { calculate(example(), options); }), "Hauptszenario „mittel“ fehlt.");
}

TEST_F(EnergyBalance, AShadingResultIsUsedOnlyWhereShadingIsNeeded) {
    const Json shading = parseJson(R"({"model":"Testmodell","surfaces":[{}]})");
    EnergyBalanceOptions options;
    // The options hold only a pointer, so the shading result must outlive the calculation.
    options.shading = &shading;
    options.energyOnly = true;
    const Json r = calculate(example(), options);
    // The example needs no shading calculation: the supplied result is ignored, its keys are
    // absent rather than null, and the model text stays the same as without it.
    EXPECT_FALSE(r.contains("shading"));
    EXPECT_FALSE(r.contains("bifacial"));
    EXPECT_EQ(r["calculationModel"]["shading"], "Keine geometrische Verschattungsrechnung");
}

TEST_F(EnergyBalance, PlantWithoutPowerIsRefusedBeforeAnyDivision) {
    Json p = example();
    // The specific yield divides by the plant's kWp, so zero power has to be stopped before that
    // step.
    p["system"]["surfaces"][0]["kwp"] = 0.0;
    const std::string sentence = sentenceOf([&] { calculate(p, energyOnly()); });
    // Only part of the sentence is compared; the text around it may change.
    EXPECT_NE(sentence.find("Anlagenleistung eingeben"), std::string::npos) << sentence;
}

TEST_F(EnergyBalance, AverageDayProfileAndMonthTable) {
    // Maps a day index from 0 to 364 to a month from 0 to 11, with no leap day: January's 31 days
    // and February's 28 make index 58 the last day of February.
    EXPECT_EQ(dayMonthTable()[0], 0);
    EXPECT_EQ(dayMonthTable()[58], 1);   // 28 February
    EXPECT_EQ(dayMonthTable()[59], 2);   // 1 March
    EXPECT_EQ(dayMonthTable()[364], 11);
    std::vector<double> hourly(8760, 0.0);
    // Only the hour with index 12 carries a value, 2 in January and 1 otherwise, so a shifted hour
    // or a wrong month would show up in the averages.
    for (int day = 0; day < 365; ++day) hourly[day * 24 + 12] = dayMonthTable()[day] == 0 ? 2.0 : 1.0;
    const auto january = averageDayProfile(hourly, {0});
    EXPECT_EQ(january[12], 2.0);
    EXPECT_EQ(january[11], 0.0);
    // 31 January days at 2 and 28 February days at 1.
    EXPECT_DOUBLE_EQ(averageDayProfile(hourly, {0, 1})[12], (31.0 * 2.0 + 28.0) / 59.0);
}

}  // namespace
}  // namespace vantero
