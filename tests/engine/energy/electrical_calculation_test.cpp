// "Berechnen" of a rooftop with the cell-level electrical model: a laid-out
// and adopted roof, an adopted string design, confirmed device curves and
// the whole calculation pipeline over them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "design/battery_compatibility.hpp"
#include "design/electrical_selection.hpp"
#include "electrical_rooftop_fixture.hpp"
#include "engine/electrical/electrical_design_checks.hpp"
#include "engine/energy/calculation_pipeline.hpp"

namespace vantero {
namespace {

using test::moduleNetwork;
using test::rooftop;
using test::Rooftop;

Json calculate(const Json& project) { return calculateProject(test::studyReferenceData(), project); }

TEST(ElectricalCalculation, TheFixtureIsAPlausibleRooftop) {
    EXPECT_NEAR(moduleNetworkStcPowerW(moduleNetwork()), 400.0, 4.0);
    const Rooftop r = rooftop();
    EXPECT_EQ(r.electrical["system"]["installationType"], "rooftop");
    EXPECT_EQ(r.electrical["system"]["moduleCount"], 24);
    EXPECT_TRUE(isElectricalSelectionCurrent(r.electrical));
    EXPECT_GE(r.electrical["electrical"]["selected"]["strings"].size(), 1u);
}

TEST(ElectricalCalculation, RooftopCalculatesWithTheCellLevelModel) {
    const Rooftop r = rooftop();
    const Json simple = calculate(r.simple);
    const Json result = calculate(r.electrical);

    const Json& model = result["calculationModel"];
    ASSERT_TRUE(model.contains("electrical")) << writeJson(model);
    EXPECT_FALSE(simple["calculationModel"].contains("electrical"));
    EXPECT_EQ(model["electrical"]["hybrid"], false);
    EXPECT_EQ(model["electrical"]["moduleSource"], "Herstellerkennlinie");
    EXPECT_EQ(model["electrical"]["inverterSource"], "OND-Datei");

    const Json& totals = result["year1"]["totals"];
    const double pv = totals["pv"].get<double>();
    const double simplePv = simple["year1"]["totals"]["pv"].get<double>();
    EXPECT_TRUE(std::isfinite(pv));
    EXPECT_GT(pv, 0.0);
    EXPECT_NEAR(pv / simplePv, 1.0, 0.25) << pv << " kWh against " << simplePv << " kWh";
    EXPECT_TRUE(totals["balance"]["passed"].get<bool>());
    EXPECT_GT(totals["electricalConversionLoss"].get<double>(), 0.0);
    EXPECT_GT(totals["electricalNetwork"]["independentDcKwh"].get<double>(), pv);
    for (const char* key : {"konservativ", "mittel", "optimistisch"}) {
        EXPECT_TRUE(result["results"][key]["econ"].is_object()) << key;
        EXPECT_TRUE(
            result["results"][key]["energyByYear"][0]["balance"]["passed"].get<bool>())
            << key;
    }
    EXPECT_EQ(writeJson(calculate(r.electrical)), writeJson(result));
}

// The storage on the AC side, on the DC side of the hybrid device, or none:
// each closes its balance and stays near the simple model.
TEST(ElectricalCalculation, StorageCouplings) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool hybrid;
    };
    const Case cases[] = {
        {"dc storage on the hybrid device",
         [](Json& p) {
             p["battery"]["coupling"] = "dc";
             p["system"]["electricalYield"]["batteryVoltage"] = 400.0;
         },
         true},
        {"no storage", [](Json& p) { p["battery"]["enabled"] = false; }, false},
    };
    const Rooftop r = rooftop();
    for (const Case& c : cases) {
        Json simple = r.simple;
        Json electrical = r.electrical;
        c.change(simple);
        c.change(electrical);
        const Json result = calculate(electrical);
        EXPECT_EQ(result["calculationModel"]["electrical"]["hybrid"], c.hybrid) << c.name;
        const Json& totals = result["year1"]["totals"];
        EXPECT_TRUE(totals["balance"]["passed"].get<bool>()) << c.name;
        EXPECT_NEAR(totals["pv"].get<double>() / calculate(simple)["year1"]["totals"]["pv"].get<double>(), 1.0, 0.25)
            << c.name;
        EXPECT_GT(totals["electricalConversionLoss"].get<double>(), 0.0) << c.name;
    }
}

// A storage chosen from the catalog: the strict check searches the design
// again with its storage check, which reads the pair's catalog entries.
// With them the year closes its balance; without them, or with a pair the
// catalog no longer allows, the adopted design is refused.
TEST(ElectricalCalculation, CatalogStorageIsCheckedWithItsCatalogEntries) {
    const Rooftop r = test::rooftopWithCatalogStorage();
    const Json result = calculateProject(test::studyReferenceData(), r.electrical, nullptr, {},
                                         storageCheckCatalog(r.electrical, r.catalog));
    EXPECT_TRUE(result["calculationModel"].contains("electrical"));
    const Json& totals = result["year1"]["totals"];
    EXPECT_TRUE(totals["balance"]["passed"].get<bool>());
    EXPECT_GT(totals["pv"].get<double>(), 0.0);
    EXPECT_GT(totals["batteryLoss"].get<double>(), 0.0);  // the storage is used
    // The extract decides as the whole catalog does.
    const Json whole = calculateProject(test::studyReferenceData(), r.electrical, nullptr, {}, r.catalog);
    EXPECT_EQ(writeJson(whole["year1"]), writeJson(result["year1"]));

    struct Case {
        const char* name;
        std::function<Json(Json)> catalog;
    };
    const Case refused[] = {
        {"no catalog", [](Json) { return Json(); }},
        {"rule blocked since",
         [](Json c) {
             c["compatibilityRules"][0]["status"] = "blocked";
             return c;
         }},
        {"battery gone from the catalog",
         [](Json c) {
             c["products"].erase(2);
             return c;
         }},
    };
    for (const Case& c : refused) {
        const Json catalog = c.catalog(r.catalog);
        const Json extract = catalog.is_null() ? Json() : storageCheckCatalog(r.electrical, catalog);
        EXPECT_EQ(samples::sentenceOf([&] {
                      calculateProject(test::studyReferenceData(), r.electrical, nullptr, {}, extract);
                  }),
                  "Verschaltung ist nicht mehr gültig.")
            << c.name;
    }
}

// The calculation hands its check to the loops of the 3D shading and the
// cell-level year: a check that refuses from its second question on ends a
// calculation that has no weather years to check between.
TEST(ElectricalCalculation, CancelReachesTheShadingAndCellLoops) {
    struct Cancelled : std::runtime_error {
        Cancelled() : std::runtime_error("abgebrochen") {}
    };
    const Rooftop r = rooftop();
    ASSERT_FALSE(r.electrical["location"].contains("weatherYears"));
    std::atomic<int> calls{0};
    const CancelCheck check = [&calls] {
        if (++calls > 1) throw Cancelled();
    };
    EXPECT_THROW(calculateProject(test::studyReferenceData(), r.electrical, nullptr, check), Cancelled);
}

}  // namespace
}  // namespace vantero
