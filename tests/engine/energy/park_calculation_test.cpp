// A ground park through the whole calculation entry: the loss chain feeds
// the balance, its sums reach every year record, and a market contract
// with a park storage sells hour by hour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "design/park_review_stamp.hpp"
#include "engine/energy/energy_balance.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "parks/ground_site_review.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

class ParkCalculation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new CalculationEngine(std::make_shared<const Json>(loadReferenceData(assetsDirectory())));
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }

    // The fixtures' park on a laid-out, adopted and reviewed ground field
    // of the reference example: all its modules in one block of two
    // 150 kW inverter behind one 250 kVA station (the field holds about 175 kWp).
    static Json groundProject() { return reviewed(park_fixtures::calculableGroundPark(fieldProject())); }
    static Json marketProject() {
        return reviewed(park_fixtures::withMarketContract(park_fixtures::calculableGroundPark(fieldProject())));
    }

    static Json fieldProject() {
        Json planner = test::basePlanner(2);
        planner["roofs"] = Json::array({test::southRoof("f1", 60.0, 24.0, "ground", 20)});
        planner["layoutReady"] = true;
        Json p = engine_->referenceData()["exampleProject"];
        p["scenarios"] = engine_->referenceData()["scenarios"];
        p["location"]["lat"] = test::kOrigin.lat;
        p["location"]["lon"] = test::kOrigin.lng;
        p["system"]["installationType"] = "ground";
        p["planner"] = planner;
        p["roof"] = nullptr;
        return adoptLayoutIntoProject(p, recomputePlannerLayout(planner));
    }

    // The adopted surfaces back in place of the fixture's, all modules in
    // strings, every review stamped last.
    static Json reviewed(Json p) {
        const Json adopted = fieldProject();
        p["system"]["surfaces"] = adopted["system"]["surfaces"];
        p["system"]["moduleCount"] = adopted["system"]["moduleCount"];
        p["roof"] = adopted["roof"];
        const int modules = p["system"]["surfaces"][0]["modules"].get<int>();
        int perString = 20;
        while (perString > 1 && modules % perString != 0) --perString;
        Json& block = p["groundPark"]["blocks"][0];
        block["units"] = 1;
        block["unitAcKw"] = 150.0;
        p["system"]["inverterKw"] = 150.0;
        Json& allocation = p["groundPark"]["blocks"][0]["allocations"][0];
        allocation["modulesPerString"] = perString;
        allocation["strings"] = modules / perString;

        Json& site = p["groundSite"];
        site["sourceKind"] = "survey";
        site["source"] = "Vermessung 2025";
        site["sourceDate"] = "2025-04-01";
        site["useReference"] = "Pachtvertrag";
        site["gridReference"] = "Netzauskunft 12";
        for (const char* kind : {"boundary", "use", "grid"}) {
            site[std::string(kind) + "Review"] = computeGroundEvidenceStamp(p, kind);
        }
        p["groundPark"]["inputReview"] = computeParkReviewStamp(p);
        return p;
    }

    static Json calculate(const Json& project) { return calculateEnergyBalance(*engine_, project, {}); }

private:
    static inline CalculationEngine* engine_ = nullptr;
};

double num(const Json& record, const char* key) { return record[key].get<double>(); }

TEST_F(ParkCalculation, FixedPriceParkCalculatesThroughTheLossChain) {
    const Json r = calculate(groundProject());
    const Json& year1 = r["results"]["mittel"]["energyByYear"][0];
    EXPECT_TRUE(year1["balance"]["passed"].get<bool>());
    EXPECT_GT(num(year1, "pv"), 100000.0);
    EXPECT_GT(num(year1, "parkInput"), num(year1, "pv"));
    EXPECT_GT(num(year1, "parkCableLoss"), 0.0);
    // The station's no-load loss runs all year and is bought at night.
    EXPECT_GT(num(year1, "parkTransformerLoss"), 0.4 * 8760.0);
    EXPECT_GT(num(year1, "parkAuxImport"), 0.0);
    EXPECT_GT(num(year1, "acClipping"), 0.0);
    EXPECT_NEAR(num(year1, "parkInput") + num(year1, "parkAuxImport"),
                num(year1, "feed") + num(year1, "curtail") + num(year1, "parkDcLoss") + num(year1, "acClipping") +
                    num(year1, "parkCableLoss") + num(year1, "parkTransformerLoss") +
                    num(year1, "parkStationClipping"),
                1e-6 * num(year1, "parkInput"));
    for (const Json& record : r["results"]["konservativ"]["energyByYear"]) {
        EXPECT_TRUE(record.contains("parkTransformerLoss"));
    }
    EXPECT_EQ(r["yieldAudit"]["endLabel"], "Netzeinspeisung");
    EXPECT_EQ(r["yieldAudit"]["selfUseKwh"], 0.0);
    EXPECT_TRUE(r["groundPark"]["model"].is_string());
    EXPECT_EQ(r["feedInTariff"], 7.1);
}

TEST_F(ParkCalculation, MarketParkSellsHourByHourWithItsStorage) {
    const Json r = calculate(marketProject());
    const Json& energy = r["results"]["mittel"]["energyByYear"];
    const Json& year1 = energy[0];
    EXPECT_TRUE(year1["balance"]["passed"].get<bool>());
    EXPECT_GT(num(year1, "parkStorageCharge"), 0.0);
    EXPECT_GT(num(year1, "parkStorageDischarge"), 0.0);
    EXPECT_GT(num(year1, "parkMarketCurtail"), 0.0);
    EXPECT_DOUBLE_EQ(num(year1, "parkStorageAuxLoad"), 0.5 * 8760.0);
    EXPECT_EQ(num(year1, "selfUse"), 0.0);
    const double feed = num(year1, "feed");
    ASSERT_GT(feed, 0.0);
    EXPECT_NEAR(r["feedInTariff"].get<double>(), num(year1, "marketRevenue") / feed * 100.0, 1e-9);
    EXPECT_EQ(r["yieldAudit"]["endLabel"], "Netzeinspeisung");
    EXPECT_EQ(r["yieldAudit"]["selfUseKwh"], 0.0);
    // The storage content is carried from year to year.
    EXPECT_NEAR(num(energy[1], "parkStorageDelta") + num(year1, "parkStorageEndSoc"),
                num(energy[1], "parkStorageEndSoc"), 1e-6);
}

}  // namespace
}  // namespace vantero
