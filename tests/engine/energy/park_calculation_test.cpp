// A ground park through the whole calculation entry: the loss chain feeds
// the balance, its sums reach every year record, and a market contract
// with a park storage sells hour by hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/price_status.hpp"
#include "support/calculated_park.hpp"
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
    // of the reference example: all its modules in one block of one 150 kW
    // inverter behind one 250 kVA station.
    static Json field() {
        Json p = park_fixtures::adoptedGroundField(engine_->referenceData()["exampleProject"]);
        p["scenarios"] = engine_->referenceData()["scenarios"];
        return p;
    }
    static Json groundProject() {
        return park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(field()), field());
    }
    static Json marketProject() {
        return park_fixtures::reviewedGroundPark(
            park_fixtures::withMarketContract(park_fixtures::calculableGroundPark(field())), field());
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

// What the results page lists under "Noch kein Ergebnis, weil Angaben
// fehlen": nothing for the complete park, else the one item left out, each
// leading to the park's card on "Anlage & Verbrauch".
TEST_F(ParkCalculation, MissingInputsOfTheParkNameEachItemAndItsCard) {
    const Json complete = groundProject();
    EXPECT_EQ(missingPlanningInputs(complete), std::vector<std::string>{});
    const Json year1 = calculate(complete)["results"]["mittel"]["energyByYear"][0];
    EXPECT_GT(num(year1, "parkCableLoss"), 0.0);

    const std::string dialog = "„Elektrische Infrastruktur & Vermarktung“";
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string item;
    };
    const Case cases[] = {
        {"group line not chosen", [](Json& p) { p["groundPark"]["blocks"][0]["acCableId"] = ""; },
         "Elektrische Infrastruktur: Gruppe 1: keine Leitung zugeordnet – in " + dialog +
             " bei „Gemeinsame AC-Gruppenleitung“ wählen; dort stehen alle geplanten Leitungen (auch die aus "
             "„Leitung planen“) zur Wahl"},
        {"modules not assigned", [](Json& p) { p["groundPark"]["blocks"][0]["allocations"] = Json::array(); },
         "Elektrische Infrastruktur: Gruppe 1: Strings und Module zuordnen"},
        {"no contract", [](Json& p) { p["groundPark"]["contract"]["kind"] = "unknown"; },
         "Elektrische Infrastruktur: Stromabnahmevertrag: Abnehmer, Nachweis, Laufzeit, Preise und Entgelt ergänzen"},
        {"station without transformer", [](Json& p) { p["groundPark"]["stations"][0]["ratedKva"] = nullptr; },
         "Elektrische Infrastruktur: Station 1: Gruppen, Trafotyp, Leistung, Verluste und Quelle ergänzen"},
    };
    for (const Case& c : cases) {
        Json project = complete;
        c.change(project);
        project["groundPark"]["inputReview"] = computeParkReviewStamp(project);
        const std::vector<std::string> missing = missingPlanningInputs(project);
        ASSERT_FALSE(missing.empty()) << c.name;
        EXPECT_TRUE(std::find(missing.begin(), missing.end(), c.item) != missing.end())
            << c.name << ": " << missing.front();
        for (const std::string& item : missing) {
            EXPECT_EQ(stepForMissingInput(item), 3) << c.name;
            EXPECT_EQ(targetForMissingInput(item), "groundPark") << c.name << ": " << item;
        }
    }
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

// The calculated park under a fixed-price and a market contract, each with
// edit applied before its review and prices are confirmed.
std::vector<std::pair<std::string, Json>> reviewedParks(const std::function<void(Json&)>& edit) {
    const Json fixedPark = park_fixtures::calculatedFullFeedInPark(loadReferenceData(assetsDirectory()))["project"];
    std::vector<std::pair<std::string, Json>> parks;
    for (const bool market : {false, true}) {
        Json project = market ? park_fixtures::withMarketContract(fixedPark) : fixedPark;
        if (market) {
            Json& storage = project["groundPark"]["market"]["storage"];
            storage["invest"] = 40000;
            storage["opexAnnual"] = 300;
            storage["replacementCost"] = 0;
        }
        edit(project);
        project["groundPark"]["inputReview"] = computeParkReviewStamp(project);
        confirmPriceReview(project);
        parks.emplace_back(market ? "market park" : "fixed-price park", std::move(project));
    }
    return parks;
}

// What a changed input must leave alone in every scenario.
void expectSameEconomics(const Json& base, const Json& changed) {
    for (const char* key : {"konservativ", "mittel", "optimistisch"}) {
        SCOPED_TRACE(key);
        const Json& a = base["results"][key]["econ"];
        const Json& b = changed["results"][key]["econ"];
        EXPECT_EQ(a["npv"], b["npv"]);
        EXPECT_EQ(a["netBenefit"], b["netBenefit"]);
        EXPECT_EQ(a["paybackYear"], b["paybackYear"]);
        EXPECT_EQ(a["rows"][0]["feedRevenue"], b["rows"][0]["feedRevenue"]);
    }
}

// The form leaves the retail electricity price out on a park: nothing of a
// park's economics reads it. The scenarios' price increase stays: it
// escalates the park's own grid draw at its park cost price.
TEST_F(ParkCalculation, TheRetailPricePricesNothingOnAParkAndTheScenarioIncreaseItsGridDraw) {
    const auto parks = reviewedParks([](Json& project) {
        project["groundPark"]["costs"]["importPriceCt"] = 25.0;
        for (Json& scenario : project["scenarios"]) {
            if (scenario["key"] == "mittel") scenario["priceIncrease"] = 0.05;
        }
    });
    for (const auto& [name, project] : parks) {
        SCOPED_TRACE(name);
        Json priced = project;
        priced["economics"]["electricityPrice"] = 40.0;
        confirmPriceReview(priced);

        const Json base = calculate(project);
        const Json& econ = base["results"]["mittel"]["econ"];
        ASSERT_TRUE(econ["available"].get<bool>());
        expectSameEconomics(base, calculate(priced));
        const double draw = num(base["results"]["mittel"]["energyByYear"][2], "parkAuxImport");
        ASSERT_GT(draw, 0.0);
        EXPECT_NEAR(num(econ["rows"][2], "parkImportCost"), draw * 0.25 * 1.05 * 1.05, 1e-6 * draw);
    }
}

// The form leaves the scenarios' unpaid share of the feed-in out on a park:
// the contract prices every fed-in kWh, so the share changes no figure.
TEST_F(ParkCalculation, TheUnpaidShareOfTheFeedInPricesNothingOnAPark) {
    for (const auto& [name, project] : reviewedParks([](Json&) {})) {
        SCOPED_TRACE(name);
        Json unpaid = project;
        for (Json& scenario : unpaid["scenarios"]) scenario["negPriceShare"] = 0.4;

        const Json base = calculate(project);
        ASSERT_TRUE(base["results"]["mittel"]["econ"]["available"].get<bool>());
        EXPECT_GT(base["results"]["mittel"]["econ"]["rows"][0]["feedRevenue"].get<double>(), 0.0);
        expectSameEconomics(base, calculate(unpaid));
    }
}

}  // namespace
}  // namespace vantero
