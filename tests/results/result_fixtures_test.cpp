// The stored calculation results under tests/fixtures/results: how they are
// made (a disabled test that writes them) and that each still carries the
// records its readers rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "document/project_document.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/price_status.hpp"
#include "results/monthly_energy_chart.hpp"
#include "results/park_result_texts.hpp"
#include "support/result_fixtures.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using testing_support::loadResultFixture;
using testing_support::resultFixturesDirectory;

// Loads the reference data on the first call and hands out the same object afterwards. The pointee
// is const, so one project's edits cannot leak into another calculation.
std::shared_ptr<const Json> referenceData() {
    static const auto data = std::make_shared<const Json>(loadReferenceData(assetsDirectory()));
    return data;
}

// The example project with storage, the phase comparison, 25 years and
// confirmed prices.
Json rooftopProject() {
    // Takes a copy, which leaves the shared example project untouched by the edits that follow.
    Json p = referenceData()->at("exampleProject");
    p["planningWorkflow"] = defaultPlanningWorkflow(true);
    p["scenarios"] = referenceData()->at("scenarios");
    // The stored rooftop fixture is checked for 25 yearly rows, so a new horizon means writing the
    // fixtures again and changing that check.
    p["economics"]["horizon"] = 25;
    p["phaseComparison"] = parseJson(R"({"enabled":true,"singlePhaseKw":4.6,"threePhaseKw":8.0,
        "singlePhaseInvest":12500,"threePhaseInvest":14000})");
    // Comes after the other edits. The balcony case changes prices later and therefore confirms a
    // second time. The stored rooftop project is expected to read as confirmed.
    confirmPriceReview(p);
    return p;
}

Json calculate(const Json& project) {
    Json result = calculateProject(referenceData(), project);
    // The hourly simulation (1.3 MB) is read by no screen or report; the
    // fixtures stay small without it.
    result["year1"].erase("sim");
    return result;
}

// Ground parks are not calculated yet: the rooftop result re-keyed as a
// market park with storage, with the park flows of the first-year totals.
Json groundParkResult(Json result) {
    // The result was passed by value, so these edits through references stay in this function's
    // copy and the caller can use the same rooftop result for the next fixture.
    Json& project = result["project"];
    project["system"]["installationType"] = "ground";
    project["groundPark"] = parseJson(R"({"enabled":true,
        "contract":{"kind":"market","counterparty":"Nordstrom Handel GmbH","reference":"DV-2026-014","years":15,
                    "escalation":0.0,"afterCt":null,"feeCt":0.35},
        "costs":{"connectionInvest":85000,"leaseAnnual":12000,"careAnnual":4500,"marketingAnnual":1800,
                 "decommissioning":60000,"importPriceCt":24},
        "market":{"pricesCt":[],"referenceYear":2024,"source":"Börsenpreise Day-Ahead","sourceDate":"2025-01-15",
                  "curtailBelowCt":0,"storage":{"enabled":true,"usableKwh":1000,"powerKw":500,
                  "source":"Herstellerangebot","roundTripEff":0.88,"annualDegradation":0.02,"standbyKw":1.2,
                  "chargeBelowCt":4,"dischargeAboveCt":11,"invest":420000,"opexAnnual":6000,"replacementYear":12,
                  "replacementCost":180000}}})");
    Json prices = Json::array();
    // One price per hour of a 365-day year, repeating daily: hour 0 gives 6.00, hour 20 gives
    // 11.00, hour 23 gives 11.75, and hour 24 is back at 6.00. The storage flows further down are
    // fixed figures and are not computed from this profile.
    for (int h = 0; h < 8760; ++h) prices.push_back(6.0 + (h % 24) * 0.25);
    project["groundPark"]["market"]["pricesCt"] = prices;
    project["electricalDesign"] = parseJson(R"({"referencePoint":"UW Ahrensfelde","gridOperator":"E.DIS Netz",
        "voltageLevel":"mv","exportKw":750})");
    // The loss model is described from the project as it stands now, so the park and the
    // electrical design have to be set before this call.
    result["groundPark"] = Json::object({{"model", describeParkLossModel(project)},
                                         {"commercialModel", "Stundenprofil / Direktvermarktung"}});
    Json& totals = result["year1"]["totals"];
    // Read once as a number, since the park figures are shares of it. A pv of 10000 kWh would give
    // an input of 10400 and losses of 120 in the DC part, 80 in the cables and 110 in the
    // transformer.
    const double pv = totals["pv"].get<double>();
    totals["parkInput"] = pv * 1.04;
    totals["parkDcLoss"] = pv * 0.012;
    totals["parkCableLoss"] = pv * 0.008;
    totals["parkTransformerLoss"] = pv * 0.011;
    totals["parkStationClipping"] = 0.0;
    totals["parkAuxImport"] = 310.5;
    totals["parkMarketCurtail"] = 420.25;
    // The five storage figures belong together: 5200 × 0.88 = 4576 matches the round-trip
    // efficiency above, and 5200 − 4576 = 624 equals 610 loss + 10.5 auxiliary load + 3.5 change
    // in content. Changing one means changing the others to keep that sum.
    totals["parkStorageCharge"] = 5200.0;
    totals["parkStorageDischarge"] = 4576.0;
    totals["parkStorageLoss"] = 610.0;
    totals["parkStorageAuxLoad"] = 10.5;
    totals["parkStorageDelta"] = 3.5;
    // Drops the two top-level comparison records of the rooftop result; the phaseComparison
    // settings inside the project are not touched here.
    result.erase("phaseComparison");
    result.erase("noBattery");
    return result;
}

// Shared building supply is not calculated yet: the rooftop result with a
// ggv record of the documented keys.
Json ggvResult(Json result) {
    result["project"]["ggv"] = Json::object({{"enabled", true}});
    // The sums agree and should stay so when a row is edited: demand 3200 + 2900 + 3700 = 9800,
    // allocated 1400 + 1250 + 1450 = 4100, and in each row grid is annual minus allocated, as in
    // 3200 − 1400 = 1800. Four units with three participants leave one unit outside the supply.
    result["ggv"] = parseJson(R"({"inputMode":"units","dataQuality":"Zählerdaten 2024","allocation":"dynamic",
        "units":4,"participants":3,"annualBuildingKwh":14200,"participantDemand":9800,"allocated":4100,"feed":5400,
        "localPriceCt":27.5,"rows":[{"name":"Wohnung 1","annualKwh":3200,"allocated":1400,"grid":1800,"savings":120.4},
        {"name":"Wohnung 2","annualKwh":2900,"allocated":1250,"grid":1650,"savings":108.2},
        {"name":"Wohnung 3","annualKwh":3700,"allocated":1450,"grid":2250,"savings":125.9}],"wallboxes":[],
        "openChecks":["Messkonzept mit Netzbetreiber abgestimmt"],
        "notes":["Vorplanung","Aufteilung statisch","Keine Mieterstromförderung","Preise brutto","Zähler vor Ort prüfen"]})");
    return result;
}

// Replaces a fixture of the same name. Binary mode keeps line ends the same on every platform, so
// a rewrite on Windows does not change each line. The stream creates the file but not its
// directory.
void write(const std::string& name, const Json& result) {
    std::ofstream out(resultFixturesDirectory() / (name + ".json"), std::ios::binary | std::ios::trunc);
    out << writeJsonIndented(result) << '\n';
}

// Run with --gtest_also_run_disabled_tests after a change of the result keys.
TEST(ResultFixtures, DISABLED_Write) {
    // Calculated once and const, then used for three fixtures; the two re-keying functions each
    // work on their own copy.
    const Json rooftop = calculate(rooftopProject());
    write("rooftop", rooftop);
    write("ground-park-market", groundParkResult(rooftop));
    write("ggv", ggvResult(rooftop));
    // The balcony needs a calculation of its own, because its system and prices differ and not
    // just the keys of the result.
    Json balcony = rooftopProject();
    balcony.erase("phaseComparison");
    balcony["battery"]["enabled"] = false;
    balcony["system"]["installationType"] = "balcony";
    // Surface, module count and inverter have to describe the same system: 2 modules × 400 Wp =
    // 0.8 kWp, which is repeated in the fields below.
    balcony["system"]["surfaces"] = parseJson(R"([{"name":"Balkon","kwp":0.8,"tilt":90,"azimuth":0,"modules":2,
        "moduleWp":400}])");
    balcony["system"]["moduleCount"] = 2;
    balcony["system"]["inverterKw"] = 0.8;
    balcony["system"]["phases"] = 1;
    balcony["economics"]["invest"] = 700;
    balcony["economics"]["investBattery"] = 0;
    // Confirms again after the two investment amounts were changed.
    confirmPriceReview(balcony);
    write("balcony", calculate(balcony));
}

TEST(ResultFixtures, EachCarriesItsRecords) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;
    };
    // Keys at the top level of each result. A record that a reader starts to depend on belongs in
    // this table, so that a rewrite which loses it fails here.
    const Case cases[] = {
        {"rooftop", {"project", "kwp", "year1", "results", "phaseComparison", "noBattery", "yieldAudit", "calculationModel"}},
        {"ground-park-market", {"groundPark", "year1", "results"}},
        {"ggv", {"ggv", "yieldAudit"}},
        {"balcony", {"connection", "year1"}},
    };
    for (const Case& c : cases) {
        const Json result = loadResultFixture(c.name);
        // EXPECT and not ASSERT, so one run names every missing key of every fixture.
        for (const char* key : c.keys) EXPECT_TRUE(isPresent(result, key)) << c.name << " " << key;
        // Builds the chart from the stored months, which makes year1.monthly a requirement for all
        // four fixtures, including ggv, whose key list does not mention year1.
        EXPECT_NO_THROW(buildMonthlyEnergyChartSvg(result["year1"]["monthly"])) << c.name;
    }
    const Json rooftop = loadResultFixture("rooftop");
    // One row per year of the 25-year horizon set in rooftopProject.
    EXPECT_EQ(rooftop["results"]["mittel"]["econ"]["rows"].size(), 25u);
    EXPECT_TRUE(arePricesConfirmed(rooftop["project"]));
    EXPECT_TRUE(isGroundParkMarketContract(loadResultFixture("ground-park-market")["project"]));
    EXPECT_EQ(loadResultFixture("balcony")["project"]["system"]["installationType"], "balcony");
}

}  // namespace
}  // namespace vantero
