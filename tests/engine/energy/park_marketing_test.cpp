// Park marketing on short hand-made axes: prices, contract years and
// escalation, export limits, price curtailment and the park storage.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/energy/park_marketing.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// A market park of n hours with the given prices and a 100 kW export limit.
Json marketPark(const std::vector<double>& pricesCt, double limitKw = 100.0) {
    // Escalation is zero and year 1 lies inside the 20-year term, so a default run sells at
    // exactly the listed prices. Tests that need other terms overwrite single keys of the returned
    // object.
    Json park = parseJson(R"({"contract": {"kind": "market", "years": 20, "escalation": 0.0, "afterCt": 4.0},
        "market": {"curtailBelowCt": 0.0, "storage": {"enabled": false}}})");
    park["market"]["pricesCt"] = Json::array();
    park["market"]["exportLimitsKw"] = Json::array();
    // One limit goes in for each price, which keeps both arrays the same length; a test can then
    // change single hours.
    for (double p : pricesCt) {
        park["market"]["pricesCt"].push_back(p);
        park["market"]["exportLimitsKw"].push_back(limitKw);
    }
    return park;
}

// Replaces the whole storage block of a park. The round trip of 0.81 splits into 0.9 for charging
// and 0.9 for discharging, so 50 kWh taken in leave 45 kWh stored. Ageing, replacement and standby
// are zero here, so they affect a test only if it sets them afterwards.
void addStorage(Json& park) {
    park["market"]["storage"] = parseJson(R"({"enabled": true, "usableKwh": 100.0, "powerKw": 50.0,
        "roundTripEff": 0.81, "annualDegradation": 0.0, "replacementYear": 0, "standbyKw": 0.0,
        "chargeBelowCt": 2.0, "dischargeAboveCt": 10.0})");
}

// The import series has to exist with the length of the PV series. It starts at zero, so whatever
// it holds after a run was put there by the simulation.
SeriesMap chainOf(const std::vector<double>& pv) {
    SeriesMap chain;
    chain.set("pv", pv);
    chain.set("parkAuxImport", std::vector<double>(pv.size(), 0.0));
    return chain;
}

// The chain is kept beside the output because the simulation also changes it: standby drawn from
// the grid ends up in its parkAuxImport series.
struct MarketRun {
    SeriesMap chain;
    SeriesMap out;
};

// By default the connection allows 1000 kW, far above the park's own 100 kW, so the profile's
// limit is the one that binds. The storage starts empty and each PV value covers one hour.
MarketRun run(const Json& park, const std::vector<double>& pv, int year = 1, double exportKw = 1000.0,
        double previous = 0.0, double step = 1.0) {
    MarketRun r{chainOf(pv), {}};
    r.out = simulateParkMarketing(park, r.chain, year, exportKw, previous, step);
    return r;
}

// Only fed energy earns money: 60 kWh at 5 ct give 3 €, and 100 kWh at 8 ct give 8 €. The 50 kWh
// above the limit count as curtailed, but not as market curtailment, since no price is below the
// threshold.
TEST(ParkMarketing, SeriesOrderAndTheRevenueOfEachInterval) {
    const MarketRun r = run(marketPark({5.0, 8.0}), {60.0, 150.0});
    // Joining the names into one string checks the order of the series as well as their presence.
    std::string keys;
    for (const NamedSeries& entry : r.out) keys += entry.name + ",";
    EXPECT_EQ(keys, "feed,curtail,charge,discharge,soc,marketRevenue,parkPriceCt,parkMarketCurtail,"
                    "parkStorageCharge,parkStorageDischarge,parkStorageLoss,parkStorageAuxLoad,parkStorageDelta,");
    EXPECT_EQ(r.out.at("feed"), (std::vector<double>{60.0, 100.0}));
    EXPECT_EQ(r.out.at("curtail"), (std::vector<double>{0.0, 50.0}));
    EXPECT_EQ(r.out.at("parkMarketCurtail"), (std::vector<double>{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(r.out.at("marketRevenue")[0], 3.0);
    EXPECT_DOUBLE_EQ(r.out.at("marketRevenue")[1], 8.0);
}

// Escalation compounds from year 1, so year 3 has two steps: 1.02² = 1.0404. Year 20 still belongs
// to a 20-year term, while year 21 drops to afterCt without any escalation. With no years given,
// the term does not end and year 25 has 24 steps.
TEST(ParkMarketing, PriceOfTheYear) {
    struct Case {
        const char* name;
        const char* contract;
        int year;
        double priceCt;
    };
    const Case cases[] = {
        {"escalation 0.02 in year 3", R"({"years": 20, "escalation": 0.02, "afterCt": 4.0})", 3, 10.0 * 1.0404},
        {"last contract year", R"({"years": 20, "escalation": 0.0, "afterCt": 4.0})", 20, 10.0},
        {"after the contract years", R"({"years": 20, "escalation": 0.02, "afterCt": 4.0})", 21, 4.0},
        {"without a term the escalated price stays", R"({"escalation": 0.01, "afterCt": 4.0})", 25,
         10.0 * std::pow(1.01, 24)},
    };
    for (const Case& c : cases) {
        Json park = marketPark({10.0});
        park["contract"] = parseJson(c.contract);
        const MarketRun r = run(park, {1.0}, c.year);
        EXPECT_NEAR(r.out.at("parkPriceCt")[0], c.priceCt, 1e-12) << c.name;
    }
}

// PV values are energy per interval, while limits are power. A limit of 40 kW lets 10 kWh through
// in a quarter hour, so 5 of the 15 kWh are curtailed; 80 kW would allow 20 kWh, and all 15 are
// fed.
TEST(ParkMarketing, QuarterHoursShareTheirHoursPriceAndLimit) {
    Json park = marketPark({5.0, 7.0}, 40.0);
    park["market"]["exportLimitsKw"][1] = 80.0;
    const MarketRun r = run(park, std::vector<double>(8, 15.0), 1, 1000.0, 0.0, 0.25);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(r.out.at("parkPriceCt")[j], j < 4 ? 5.0 : 7.0) << j;
        EXPECT_EQ(r.out.at("feed")[j], j < 4 ? 10.0 : 15.0) << j;
        EXPECT_EQ(r.out.at("curtail")[j], j < 4 ? 5.0 : 0.0) << j;
    }
}

TEST(ParkMarketing, ExportLimitsAndPriceCurtailment) {
    Json park = marketPark({-3.0, 5.0});
    park["market"]["curtailBelowCt"] = -1.0;
    // Below curtailBelowCt nothing is fed; the price's share is what the limit would have let through.
    const MarketRun low = run(park, {150.0, 150.0}, 1, 1000.0);
    // Of the 150 kWh curtailed, 50 are over the 100 kW limit whatever the price, so only the other
    // 100 are put down to it.
    EXPECT_EQ(low.out.at("feed")[0], 0.0);
    EXPECT_EQ(low.out.at("curtail")[0], 150.0);
    EXPECT_EQ(low.out.at("parkMarketCurtail")[0], 100.0);
    EXPECT_EQ(low.out.at("parkMarketCurtail")[1], 0.0);
    // The connection's own limit is the tighter one; at 0 nothing is fed.
    EXPECT_EQ(run(park, {150.0, 150.0}, 1, 70.0).out.at("feed")[1], 70.0);
    const MarketRun none = run(park, {150.0, 150.0}, 1, 0.0);
    EXPECT_EQ(none.out.at("feed"), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(none.out.at("curtail"), (std::vector<double>{150.0, 150.0}));
}

TEST(ParkMarketing, StorageChargesFromSurplusOrCheapPowerAndDischargesIntoFreeAllowance) {
    Json park = marketPark({5.0, 1.0, 12.0, 12.0});
    addStorage(park);
    // Hour 0: 130 kWh, 30 above the allowance charge. Hour 1: price ≤ 2 ct, all of 20 kWh charge.
    // Hours 2 and 3: nothing charges at 12 ct, so the storage fills the free allowance.
    const MarketRun r = run(park, {130.0, 20.0, 70.0, 0.0});
    // One-way efficiency, the square root of 0.81; it applies once on the way in and once on the
    // way out.
    const double w = 0.9;
    EXPECT_DOUBLE_EQ(r.out.at("charge")[0], 30.0);
    EXPECT_DOUBLE_EQ(r.out.at("feed")[0], 100.0);
    EXPECT_DOUBLE_EQ(r.out.at("charge")[1], 20.0);
    EXPECT_DOUBLE_EQ(r.out.at("feed")[1], 0.0);
    EXPECT_DOUBLE_EQ(r.out.at("soc")[1], 50.0 * w);
    EXPECT_DOUBLE_EQ(r.out.at("discharge")[2], 30.0);  // free allowance 100 − 70
    EXPECT_DOUBLE_EQ(r.out.at("feed")[2], 100.0);
    // Delivering 30 kWh in hour 2 took 33.33 kWh from the content of 45. The remaining 11.67 kWh
    // yield 10.5 kWh in hour 3, well below the 50 kW power limit.
    EXPECT_NEAR(r.out.at("discharge")[3], (45.0 - 30.0 / w) * w, 1e-12);  // what is left, at the one-way efficiency
    EXPECT_NEAR(r.out.at("soc")[3], 0.0, 1e-12);
    for (std::size_t j = 0; j < 4; ++j) {
        // Charge and discharge are measured outside the storage, so their difference must equal
        // the loss plus the change in content. In hour 0, 30 kWh go in, 27 are stored and 3 are
        // lost.
        const double residual = r.out.at("charge")[j] - r.out.at("discharge")[j] - r.out.at("parkStorageLoss")[j] -
                                r.out.at("parkStorageDelta")[j];
        EXPECT_NEAR(residual, 0.0, 1e-12) << j;
        EXPECT_EQ(r.out.at("parkStorageCharge")[j], r.out.at("charge")[j]);
    }
}

// The 12 ct price and the 40 kWh carried in would both permit a discharge. But 20 of the 30 kWh
// exceed the 10 kW limit and charge the storage, and that rules out discharging in the same hour.
TEST(ParkMarketing, NoDischargeInAnIntervalThatCharges) {
    Json park = marketPark({12.0});
    addStorage(park);
    park["market"]["exportLimitsKw"][0] = 10.0;
    const MarketRun r = run(park, {30.0}, 1, 1000.0, 40.0);
    EXPECT_DOUBLE_EQ(r.out.at("charge")[0], 20.0);
    EXPECT_EQ(r.out.at("discharge")[0], 0.0);
}

TEST(ParkMarketing, StandbyComesFromPvOrTheGrid) {
    Json park = marketPark({5.0, 5.0});
    addStorage(park);
    park["market"]["storage"]["standbyKw"] = 0.5;
    const MarketRun r = run(park, {0.0, 3.0});
    EXPECT_EQ(r.chain.at("parkAuxImport"), (std::vector<double>{0.5, 0.0}));
    EXPECT_EQ(r.out.at("parkStorageAuxLoad"), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(r.out.at("feed")[1], 2.5);
}

TEST(ParkMarketing, AgeingAndTheReplacementYear) {
    Json park = marketPark({1.0});
    addStorage(park);
    park["market"]["storage"]["annualDegradation"] = 0.1;
    park["market"]["storage"]["replacementYear"] = 5;
    // Year 3: capacity 100 × 0.9² = 81 kWh; 90 kWh carried in exceeds it.
    const MarketRun aged = run(park, {0.0}, 3, 1000.0, 90.0);
    EXPECT_NEAR(aged.out.at("parkStorageLoss")[0], 9.0, 1e-12);
    EXPECT_NEAR(aged.out.at("soc")[0], 81.0, 1e-12);
    // Year 5 starts empty at full capacity; the old content shows as loss.
    const MarketRun fresh = run(park, {200.0}, 5, 1000.0, 60.0);
    // The 60 kWh of old content are written off, and 10 % of the 50 kWh charged is lost on the way
    // in.
    EXPECT_NEAR(fresh.out.at("parkStorageLoss")[0], 60.0 + 50.0 * 0.1, 1e-12);
    EXPECT_NEAR(fresh.out.at("soc")[0], 45.0, 1e-12);
    EXPECT_NEAR(fresh.out.at("parkStorageDelta")[0], 45.0 - 60.0, 1e-12);
    // Year 7 has aged two years since the replacement.
    const MarketRun later = run(park, {500.0}, 7, 1000.0, 0.0);
    // At 50 kW, one hour stores only 45 kWh, so power is the limit. Raising it lets the aged
    // capacity of 81 kWh bind instead; the run for later has to come before this change.
    park["market"]["storage"]["powerKw"] = 1000.0;
    const MarketRun full = run(park, {500.0}, 7, 1000.0, 0.0);
    EXPECT_NEAR(full.out.at("soc")[0], 81.0, 1e-9);
    EXPECT_NEAR(later.out.at("soc")[0], 45.0, 1e-12);
}

// Two prices cover two hours. Three hourly values, a single half-hour value, an empty axis and
// nine quarters all miss that span, while eight quarters fit and give an empty sentence. A missing
// price list is refused with the same sentence.
TEST(ParkMarketing, AxisAndProfileMustAgree) {
    const char* sentence = "Parkvermarktung: Zeitachse und Preis-/Leistungsprofil stimmen nicht überein.";
    const Json park = marketPark({5.0, 5.0});
    EXPECT_EQ(sentenceOf([&] { run(park, {1.0, 1.0, 1.0}); }), sentence);
    EXPECT_EQ(sentenceOf([&] { run(park, {1.0}, 1, 1000.0, 0.0, 0.5); }), sentence);
    EXPECT_EQ(sentenceOf([&] { run(park, {}); }), sentence);
    EXPECT_EQ(sentenceOf([&] { run(park, std::vector<double>(9, 1.0), 1, 1000.0, 0.0, 0.25); }), sentence);
    EXPECT_EQ(sentenceOf([&] { run(park, std::vector<double>(8, 1.0), 1, 1000.0, 0.0, 0.25); }), "");
    Json noProfile = park;
    noProfile["market"].erase("pricesCt");
    EXPECT_EQ(sentenceOf([&] { run(noProfile, {1.0}); }), sentence);
}

// The hours mix prices below the curtailment threshold, cheap charging hours and dear discharging
// hours. In the third, 0.2 kWh of PV cannot cover the 0.4 kWh of standby, so the grid supplies
// part of it.
TEST(ParkMarketing, BalanceOfEveryInterval) {
    Json park = marketPark({-5.0, 1.0, 4.0, 15.0, 30.0, 8.0, -2.0, 12.0}, 60.0);
    addStorage(park);
    park["market"]["storage"]["standbyKw"] = 0.4;
    park["market"]["curtailBelowCt"] = -1.0;
    const std::vector<double> pv{90.0, 20.0, 0.2, 75.0, 10.0, 0.0, 120.0, 5.0};
    const MarketRun r = run(park, pv, 2, 1000.0, 30.0);
    for (std::size_t j = 0; j < pv.size(); ++j) {
        const double standbyFromGrid = r.chain.at("parkAuxImport")[j];
        // What comes in, PV plus grid standby, must equal what is used, stored, fed or curtailed.
        // Storage loss is no separate term, because charge and discharge are counted outside the
        // storage.
        const double residual = pv[j] + standbyFromGrid -
                                (r.out.at("parkStorageAuxLoad")[j] + r.out.at("charge")[j] -
                                 r.out.at("discharge")[j] + r.out.at("feed")[j] + r.out.at("curtail")[j]);
        EXPECT_NEAR(residual, 0.0, 1e-12) << j;
        EXPECT_LE(r.out.at("feed")[j], 60.0 + 1e-12) << j;
        EXPECT_GE(r.out.at("soc")[j], -1e-12) << j;
        EXPECT_LE(r.out.at("soc")[j], 100.0 + 1e-12) << j;
    }
}

}  // namespace
}  // namespace vantero
