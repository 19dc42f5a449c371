// The coupled loads and the shared building supply inside the whole
// calculation: two runs per year, carried states, the ggv record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/project_document.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/price_status.hpp"
#include "study_fixture.hpp"
#include "support/ggv_fixture.hpp"
#include "support/timeline_fixture.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Runs calculateProject on whole example projects and checks the JSON record it returns. The
// reference data is loaded once into a static pointer and handed out as const, so the tests share
// one copy without changing it. example() builds the base project, timelineProject() and
// ggvProject() extend it, and single tests edit their own copy further. After its last edit a
// project passes through confirmPriceReview again, and only then is it calculated; a new test
// should keep that order.
const std::shared_ptr<const Json>& data() {
    static const std::shared_ptr<const Json> d = std::make_shared<const Json>(loadReferenceData(assetsDirectory()));
    return d;
}

Json example() {
    Json p = data()->at("exampleProject");
    p["planningWorkflow"] = defaultPlanningWorkflow(true);
    p["scenarios"] = data()->at("scenarios");
    confirmPriceReview(p);
    return p;
}

// Replaces weather and consumption after example() has already confirmed the prices, which is why
// the confirmation is repeated at the end.
Json timelineProject() {
    Json p = example();
    test::useWeather(p["location"], test::historicalWeatherYear(2023));
    p["consumption"]["timeline"] = testing_support::vehiclesAndBufferTimeline();
    confirmPriceReview(p);
    return p;
}

double sum(const Json& series) {
    double s = 0.0;
    for (const Json& v : series) s += v.get<double>();
    return s;
}

TEST(CoupledLoadsCalculation, TimelineYearsCarryVehiclesAndBuffer) {
    const Json project = timelineProject();
    // Copy taken before the run, so that a calculation that writes into its input project shows up
    // as a difference.
    const Json before = project;
    const Json result = calculateProject(data(), project, nullptr);
    EXPECT_EQ(project, before);
    const Json& year1 = result.at("year1");
    EXPECT_EQ(year1.at("intervalMinutes"), 15);
    const Json& coupled = year1.at("totals").at("coupledLoads");
    ASSERT_EQ(coupled.at("vehicles").size(), 2u);
    EXPECT_EQ(coupled.at("vehicles")[1].at("id"), "ev-2");
    EXPECT_GT(coupled.at("thermal").at("electricityKwh").get<double>(), 1000.0);
    // The hourly view sums to the same yearly energy as the quarter hours.
    for (const char* key : {"pv", "load", "direct", "feed", "imp"}) {
        EXPECT_NEAR(sum(year1.at("sim").at(key)), sum(year1.at("intervalSim").at(key)), 1e-6) << key;
    }
    const Json& years = result.at("results").at("mittel").at("energyByYear");
    // Stops the test here if only one year came back, because years[1] is read below.
    ASSERT_GE(years.size(), 2u);
    const Json& first = years[0].at("coupledLoads");
    const Json& second = years[1].at("coupledLoads");
    // kWh held by the buffer per degree, about 0.581. The energy counts from 30 °C, so an end
    // temperature of 50 °C would carry 20 · 0.581 ≈ 11.63 kWh into the next year.
    const double k = 500.0 * 0.0011627777777777778;
    EXPECT_NEAR(second.at("thermal").at("initialBufferKwh").get<double>(),
                (first.at("thermal").at("endC").get<double>() - 30.0) * k, 1e-9);
    // The battery level is passed on as it stands, without conversion, so the second year has to
    // start at the very value the first one ended with.
    EXPECT_DOUBLE_EQ(second.at("vehicles")[0].at("startKwh").get<double>(),
                     first.at("vehicles")[0].at("endKwh").get<double>());
    // A second run must give the same text. State kept between runs, for instance in the shared
    // reference data, would show here.
    EXPECT_EQ(writeJson(calculateProject(data(), project, nullptr)), writeJson(result));
}

// Three units of which a and c take part; b is passed false. Local price and meter cost are null,
// so savings and cash flow stay empty until a test sets them. Three of the five checks are false
// on purpose and feed the list of open checks.
Json ggvProject() {
    Json p = example();
    p["ggv"] = parseJson(R"({"enabled":true,"inputMode":"units","unitCount":3,"participantCount":2,
        "annualBuildingKwh":0,"dataQuality":"estimate","allocation":"static","localPriceCt":null,
        "meterCostYear":null,"setupCost":0,"units":[],"checks":{"sameBuilding":false,"meters":true,
        "contracts":false,"allocation":true,"residualSupply":false}})");
    p["ggv"]["units"] = Json::array({testing_support::ggvUnit("a", 2500), testing_support::ggvUnit("b", 1800, false), testing_support::ggvUnit("c", 3200)});
    confirmPriceReview(p);
    return p;
}

TEST(GgvCalculation, RecordOfAnHourlyBuilding) {
    const Json result = calculateProject(data(), ggvProject(), nullptr);
    const Json& ggv = result.at("ggv");
    std::vector<std::string> keys;
    for (const auto& item : ggv.items()) keys.push_back(item.key());
    // Compares names and order together, so a field that is added, renamed or moved in the record
    // fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"inputMode", "intervalMinutes", "dataQuality", "units", "participants",
                                               "annualBuildingKwh", "participantDemand", "evKwh", "wallboxes",
                                               "allocated", "feed", "unallocated", "extraCurtail", "allocation",
                                               "localPriceCt", "financial", "rows", "openChecks", "notes"}));
    EXPECT_EQ(ggv.at("units"), 3);
    EXPECT_EQ(ggv.at("participants"), 2);
    // The project states 0 kWh for the building, yet the record shows the sum of the units: 2500 +
    // 1800 + 3200 = 7500. Participants count without b: 2500 + 3200 = 5700.
    EXPECT_DOUBLE_EQ(ggv.at("annualBuildingKwh").get<double>(), 7500.0);
    EXPECT_DOUBLE_EQ(ggv.at("participantDemand").get<double>(), 5700.0);
    // One sentence for each check set to false, in the order sameBuilding, contracts,
    // residualSupply. The two that are true, meters and allocation, leave no entry.
    EXPECT_EQ(ggv.at("openChecks"),
              Json::array({"Nutzung im selben Gebäude / Nebenanlage ohne öffentliches Netz",
                           "Gebäudestromnutzungsverträge / WEG-Beschluss vorgesehen",
                           "Freie Wahl des Reststromlieferanten sichergestellt"}));
    ASSERT_EQ(ggv.at("rows").size(), 2u);
    EXPECT_TRUE(ggv.at("rows")[0].at("savings").is_null());
    EXPECT_TRUE(ggv.at("financial").is_null());
    const Json& allocation = result.at("year1").at("totals").at("ggvAllocation");
    EXPECT_EQ(allocation.at("intervals"), 8760);
    double allocated = 0.0;
    for (const Json& row : ggv.at("rows")) allocated += row.at("allocated").get<double>();
    EXPECT_NEAR(allocated, ggv.at("allocated").get<double>(), 1e-9);
    // Participants can only be given PV energy that the building uses itself, so the yearly
    // self-use is the upper bound; the small margin absorbs rounding of the sums.
    EXPECT_LE(ggv.at("allocated").get<double>(), result.at("year1").at("totals").at("selfUse").get<double>() + 1e-6);
    EXPECT_EQ(ggv.at("notes").size(), 5u);
}

TEST(GgvCalculation, TheModelNoteSaysMeterProfilesAreUsedWhereAUnitHasOne) {
    // The text is copied out while the temporary result still exists. A reference to the note
    // would dangle after this statement.
    const std::string synthetic = calculateProject(data(), ggvProject(), nullptr).at("ggv").at("notes")[0];
    EXPECT_NE(synthetic.find("Keine Messdaten"), std::string::npos);
    Json project = ggvProject();
    Json meter = Json::object({{"source", "Zählerportal"}, {"year", 2025}, {"timeBasis", "local-normalized"},
                               {"intervalMinutes", 60}, {"unit", "kwh"}});
    Json hourly = Json::array();
    // Values cycle through 0.25, 0.35 and 0.45 kWh. 8760 is divisible by 3, so the mean is exactly
    // 0.35 and the year sums to 3066 kWh, the figure given as originalKwh below.
    for (int h = 0; h < 8760; ++h) hourly.push_back(0.25 + (h % 3) * 0.1);
    meter["hourlyKwh"] = hourly;
    meter["originalKwh"] = 0.35 * 8760;
    // Only unit a gets a meter, so the note has to name both sources: imported profiles and
    // household profiles for the rest.
    project["ggv"]["units"][0]["measured"] = meter;
    project["schemaVersion"] = 24;
    confirmPriceReview(project);
    const Json metered = calculateProject(data(), project, nullptr).at("ggv").at("notes");
    EXPECT_EQ(metered[0], "Vorplanung mit 8.760 Stunden: importierte Einzelmesslastgänge für die Zähler mit Messung, "
                          "H0-Haushaltsprofile für die übrigen und separat zugeordnete Ladeprofile für Wallboxen. "
                          "Keine Abrechnung. Die tatsächliche GGV-Zuordnung benötigt Viertelstundenwerte und einen "
                          "vereinbarten Aufteilungsschlüssel.");
}

TEST(GgvCalculation, ResultWithoutYearAllocationSplitsTheHourlyFirstYear) {
    Json result = calculateProject(data(), ggvProject(), nullptr);
    const Json stored = result.at("ggv");
    // Without the stored allocation computeGgvResult has to split the first year itself. The
    // changed last note, checked below, proves that this other path was taken.
    result["year1"]["totals"].erase("ggvAllocation");
    const Json again = computeGgvResult(result, CalculationEngine(data()));
    // On the hourly axis the fallback sees the same unit series and flows.
    EXPECT_NEAR(again.at("allocated").get<double>(), stored.at("allocated").get<double>(), 1e-6);
    EXPECT_NEAR(again.at("feed").get<double>(), stored.at("feed").get<double>(), 1e-6);
    EXPECT_EQ(again.at("notes").back(), "Langfristige Wirtschaftlichkeit: Verteilungsquote des ersten Jahres fortgeschrieben.");
    EXPECT_NE(stored.at("notes").back(), again.at("notes").back());
}

TEST(GgvCalculation, OperatorCashFlowNeedsPriceAndMeterCost) {
    Json project = ggvProject();
    project["ggv"]["localPriceCt"] = 27.0;
    confirmPriceReview(project);
    const Json withoutMeter = calculateProject(data(), project, nullptr).at("ggv");
    EXPECT_TRUE(withoutMeter.at("financial").is_null());
    const Json& row = withoutMeter.at("rows")[0];
    // Savings need the local price alone, not the meter cost. At 27 ct each allocated kWh saves
    // 0.11, so 1000 kWh would give 110.
    EXPECT_NEAR(row.at("savings").get<double>(), row.at("allocated").get<double>() * 0.11, 1e-9);

    // The second of the two required values. With it the financial part turns from null into an
    // object, although setupCost is still 0.
    project["ggv"]["meterCostYear"] = 240.0;
    confirmPriceReview(project);
    const Json ggv = calculateProject(data(), project, nullptr).at("ggv");
    ASSERT_TRUE(ggv.at("financial").is_object());
    EXPECT_EQ(ggv.at("financial").at("available"), true);
}

TEST(GgvCalculation, WallboxPutsTheBuildingOnQuarterHours) {
    Json project = ggvProject();
    Json car = testing_support::completeTimelineVehicle("w-1");
    car["mode"] = "pv";
    // Only unit c, a participant, gets a car. That alone moves the whole year from hourly to
    // quarter-hour steps, and the vehicle's record points back to its unit through unitId.
    project["ggv"]["units"][2]["vehicle"] = car;
    confirmPriceReview(project);
    const Json result = calculateProject(data(), project, nullptr);
    EXPECT_EQ(result.at("year1").at("intervalMinutes"), 15);
    const Json& vehicles = result.at("year1").at("totals").at("coupledLoads").at("vehicles");
    ASSERT_EQ(vehicles.size(), 1u);
    EXPECT_EQ(vehicles[0].at("unitId"), "c");
    const Json& ggv = result.at("ggv");
    EXPECT_EQ(ggv.at("intervalMinutes"), 15);
    // The demand includes the wallbox's charging.
    EXPECT_GT(ggv.at("participantDemand").get<double>(), 5700.0 + 3000.0);
}

}  // namespace
}  // namespace vantero
