/*
 * Checks how tariff prices become a yearly interval series and how that series turns load and
 * import into energy and peak-demand costs. It also covers splitting hourly energy into quarters,
 * summing it by month, and blending feed-in rates by plant size. For the rates, a
 * CalculationEngine holds the reference data; lookupFeedInRate picks the period by date and then
 * weights the class rates. Most rate checks use small illustrative data, and the last test loads
 * the shipped set.
 */
#include <gtest/gtest.h>

#include "engine/energy/feed_in_rate.hpp"
#include "engine/energy/price_series.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Each price equals its own index, so an expected value shows directly which list entry an
// interval was given. A count of 0 yields an empty list, not a missing one.
Json rulesWithPrices(std::size_t count) {
    Json prices = Json::array();
    for (std::size_t k = 0; k < count; ++k) prices.push_back(static_cast<double>(k));
    Json rules = Json::object();
    rules["pricesCt"] = std::move(prices);
    return rules;
}

// A missing list and an empty one are both valid: the flat price then fills the whole axis, hourly
// or quarter-hourly.
TEST(PriceSeries, FlatPriceWithoutATariff) {
    EXPECT_EQ(buildPriceSeries(Json::object(), 8760, 32.5), std::vector<double>(8760, 32.5));
    EXPECT_EQ(buildPriceSeries(rulesWithPrices(0), 35040, 30.0), std::vector<double>(35040, 30.0));
}

// Day lists repeat: hour 25 takes entry 25 − 24 = 1, and quarter 96 starts the second day at entry
// 0 again. Where quarter prices meet an hourly axis, the index is multiplied by four, so hour 23
// reads entry 92 and hour 8759 reads entry 35036.
TEST(PriceSeries, IntervalPricesOnEitherAxis) {
    struct Case {
        const char* name;
        std::size_t prices, intervals, interval;
        double expected;
    };
    const Case cases[] = {
        {"day hours on quarters, first quarter", 24, 35040, 3, 0.0},
        {"day hours on quarters, second hour", 24, 35040, 4, 1.0},
        {"day hours on quarters, next day", 24, 35040, 96, 0.0},
        {"day hours on hours", 24, 8760, 25, 1.0},
        {"year hours on hours", 8760, 8760, 8759, 8759.0},
        {"year hours on quarters", 8760, 35040, 35039, 8759.0},
        {"day quarters on quarters", 96, 35040, 97, 1.0},
        {"year quarters on quarters", 35040, 35040, 35039, 35039.0},
        // An hour takes the price of its first quarter.
        {"day quarters on hours", 96, 8760, 1, 4.0},
        {"day quarters on hours, last hour of the day", 96, 8760, 23, 92.0},
        {"day quarters on hours, next day", 96, 8760, 24, 0.0},
        {"year quarters on hours", 35040, 8760, 8759, 35036.0},
    };
    for (const Case& c : cases) {
        // The flat price of 30 is not an expected value in any row, so falling back to it by
        // mistake would show.
        const std::vector<double> series = buildPriceSeries(rulesWithPrices(c.prices), c.intervals, 30.0);
        // Stops the test on a wrong length, since the next line indexes the series without a
        // bounds check.
        ASSERT_EQ(series.size(), c.intervals) << c.name;
        EXPECT_EQ(series[c.interval], c.expected) << c.name;
    }
}

// A number given as text counts as 0, neither as 12 nor as the flat price. A list of 48 entries
// fits neither a day nor a year on either axis and is refused.
TEST(PriceSeries, NonNumbersAndUnknownLengths) {
    Json rules = rulesWithPrices(24);
    rules["pricesCt"][5] = "12";
    EXPECT_EQ(buildPriceSeries(rules, 8760, 30.0)[5], 0.0);
    EXPECT_EQ(sentenceOf([] { buildPriceSeries(rulesWithPrices(48), 8760, 30.0); }), "Betriebsregeln ungültig.");
}

TEST(PriceSeries, TariffCosts) {
    // By hand: base 1·30 + 2·30 + 3·40 + 2·40 = 290 ct plus 3 kWh / 0.25 h =
    // 12 kW × 10 €/kW; import 0.5·30 + 0.5·30 + 1·40 = 70 ct plus 4 kW × 10 €.
    const std::vector<double> load{1, 2, 3, 2}, imp{0.5, 0.5, 1, 0}, prices{30, 30, 40, 40};
    const TariffCosts c = computeTariffCosts(load, imp, prices, 0.25, 10.0);
    EXPECT_DOUBLE_EQ(c.tariffBaseCost, 122.9);
    EXPECT_DOUBLE_EQ(c.tariffImportCost, 40.7);
    EXPECT_DOUBLE_EQ(c.tariffSavingsEuro, 82.2);
    EXPECT_EQ(c.peakBeforeKw, 12.0);
    EXPECT_EQ(c.peakAfterKw, 4.0);
    // With a one-hour step, energy and power have the same figures, so the peaks are simply the
    // largest values, 3 and 1. A demand price of 0 leaves only the energy cost.
    EXPECT_EQ(writeJson(tariffCostsJson(computeTariffCosts(load, imp, prices, 1.0, 0.0))),
              R"({"tariffBaseCost":2.9,"tariffImportCost":0.7,"tariffSavingsEuro":2.2,)"
              R"("peakBeforeKw":3.0,"peakAfterKw":1.0})");

    const std::vector<double> shorter{1, 2, 3};
    EXPECT_EQ(sentenceOf([&] { computeTariffCosts(load, shorter, prices, 1.0, 0.0); }), "Intervallraster ungültig.");
    // All series agree in length here; the half-hour step alone is refused, while 0.25 and 1.0 are
    // accepted above.
    EXPECT_EQ(sentenceOf([&] { computeTariffCosts(load, imp, prices, 0.5, 0.0); }), "Intervallraster ungültig.");
}

// Splitting keeps the energy: 4 kWh become four quarters of 1. The monthly sums follow a year of
// 365 days, with 28 × 24 = 672 hours in February, and a quarter-hour series is refused rather than
// summed wrongly.
TEST(PriceSeries, QuarterHoursAndMonths) {
    EXPECT_EQ(splitHourlyToQuarterHours(std::vector<double>{4, 8}), (std::vector<double>{1, 1, 1, 1, 2, 2, 2, 2}));
    const std::array<double, 12> months = sumMonthly(std::vector<double>(8760, 1.0));
    EXPECT_EQ(months, (std::array<double, 12>{744, 672, 744, 720, 744, 720, 744, 744, 720, 744, 720, 744}));
    EXPECT_EQ(sentenceOf([] { sumMonthly(std::vector<double>(35040, 1.0)); }), "Intervallraster ungültig.");
}

// Illustration classes 10, 40, 100 kWp with 8.0, 7.0, 5.7 ct/kWh.
CalculationEngine illustrationRates() {
    return CalculationEngine(parseJson(R"({"eegClasses":[10,40,100],"eegPeriods":[
        {"from":"2024-01-01","to":"2024-06-30","voll":[12.0,10.0,9.0],"teil":[8.0,7.0,5.7],"source":"Test"},
        {"from":"2024-07-01","to":"2024-12-31","voll":[11.0,9.0,8.0],"teil":[7.5,6.5,5.5]}]})"));
}

// Each class rate applies only to the share of the plant within that class: 25 kWp give (10·8 +
// 15·7) / 25 = 7.4, or 10.8 with the full feed-in list. Size zero takes the first class rate, as
// there is nothing to weight. Above the last bound the rate is null, yet not marked as estimated.
TEST(FeedInRate, WeightedClassRates) {
    struct Case {
        const char* name;
        const char* date;
        bool full;
        double kwp;
        Json rate;
    };
    const Case cases[] = {
        {"25 kWp over two classes", "2024-03-01", false, 25.0, 7.4},
        {"below the first bound", "2024-03-01", false, 8.0, 8.0},
        {"zero size", "2024-03-01", false, 0.0, 8.0},
        // (10·8 + 30·7 + 60·5.7) / 100 = 6.32
        {"at the largest bound", "2024-03-01", false, 100.0, 6.32},
        {"just above the largest bound", "2024-03-01", false, 100.001, nullptr},
        {"full feed-in list", "2024-03-01", true, 25.0, 10.8},
        {"the to date still matches", "2024-06-30", false, 8.0, 8.0},
        {"the next period", "2024-07-01", false, 8.0, 7.5},
        // (10·8 + 2.345·7) / 12.345 = 7.810044552…
        {"three decimals", "2024-03-01", false, 12.345, 7.81},
    };
    for (const Case& c : cases) {
        const Json r = lookupFeedInRate(illustrationRates(), c.date, c.full, c.kwp);
        EXPECT_TRUE(jsonEquals(r["rate"], c.rate)) << c.name << ": " << writeJson(r["rate"]);
        EXPECT_EQ(r["estimated"], false) << c.name;
    }
    // The complete answer also carries the matched period unchanged and the list of class rates
    // that was used, here the full feed-in one.
    const Json r = lookupFeedInRate(illustrationRates(), "2024-03-01", true, 25.0);
    EXPECT_EQ(writeJson(r), R"({"rate":10.8,"estimated":false,"period":{"from":"2024-01-01","to":"2024-06-30",)"
                            R"("voll":[12.0,10.0,9.0],"teil":[8.0,7.0,5.7],"source":"Test"},"rates":[12.0,10.0,9.0]})");
}

// Dates before the first period or after the last are no error: the rate is null and estimated is
// set.
TEST(FeedInRate, UncoveredDatesAndBrokenReferenceData) {
    EXPECT_EQ(writeJson(lookupFeedInRate(illustrationRates(), "2023-12-31", false, 8.0)),
              R"({"rate":null,"estimated":true,"period":null,"rates":[]})");
    EXPECT_TRUE(lookupFeedInRate(illustrationRates(), "2025-01-01", false, 8.0)["estimated"].get<bool>());

    Json data = illustrationRates().referenceData();
    // The rate removed belongs to the second period's full feed-in list, while the lookup asks for
    // partial feed-in in the first. It still fails, so gaps are found even outside the entry in
    // use.
    data["eegPeriods"][1]["voll"].erase(2);
    EXPECT_EQ(sentenceOf([&] { lookupFeedInRate(CalculationEngine(data), "2024-03-01", false, 8.0); }),
              "Referenzdaten ungültig: EEG-Vergütungssätze unvollständig.");
    data = illustrationRates().referenceData();
    data.erase("eegClasses");
    EXPECT_EQ(sentenceOf([&] { lookupFeedInRate(CalculationEngine(data), "2024-03-01", false, 8.0); }),
              "Referenzdaten ungültig: EEG-Vergütungssätze unvollständig.");
}

// 15 kWp gives a blended rate, which is compared with a tolerance because the check value has only
// two decimals.
TEST(FeedInRate, ShippedStatutoryRates) {
    // Check values of the EEG 2023 data set (shared/data/eeg README).
    const CalculationEngine engine(loadReferenceData(assetsDirectory()));
    EXPECT_DOUBLE_EQ(lookupFeedInRate(engine, "2025-03-01", false, 8.0)["rate"].get<double>(), 7.94);
    EXPECT_NEAR(lookupFeedInRate(engine, "2025-03-01", false, 15.0)["rate"].get<double>(), 7.59, 0.005);
    EXPECT_DOUBLE_EQ(lookupFeedInRate(engine, "2023-06-01", true, 10.0)["rate"].get<double>(), 13.0);
}

}  // namespace
}  // namespace vantero
