/*
 * Checks how the interval series of a dispatch year are summed into yearly totals, and how
 * quarter-hour series are condensed to hours. A small hand-worked series map feeds the summary
 * tests: its sums and ratios are compared first, then again with optional series left out, and the
 * JSON record built from the totals is checked for its key order. The condensing test builds a
 * whole year of quarter hours itself. No state is shared, since each test makes its own input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/energy/dispatch_summary.hpp"
#include "engine/energy/hour_series.hpp"

namespace vantero {
namespace {

using Series = std::vector<double>;

// Three intervals worked by hand: 4 kWh PV, 1 of it stored (0.9 kept),
// 1 kWh from the grid into the storage, 0.5 kWh back to the load.
SeriesMap handResult() {
    SeriesMap r;
    r.set("pv", {2.0, 2.0, 0.0});
    r.set("acClipping", {0.0, 0.0, 0.0});
    r.set("load", {1.0, 0.5, 1.5});
    r.set("direct", {1.0, 0.5, 0.0});
    r.set("charge", {1.0, 1.0, 0.0});
    r.set("discharge", {0.0, 0.0, 0.5});
    r.set("feed", {0.0, 0.5, 0.0});
    r.set("imp", {0.0, 1.0, 1.0});
    r.set("curtail", {0.0, 0.0, 0.0});
    // Level at the end of each interval: 2.9 comes after the first change of +0.9, so the year
    // starts at 2.0.
    r.set("soc", {2.9, 3.8, 3.25});
    r.set("storageLoss", {0.1, 0.1, -0.05});
    r.set("storageChange", {0.9, 0.9, -0.55});
    r.set("gridCharge", {0.0, 1.0, 0.0});
    r.set("gridDischarge", {0.0, 0.0, 0.25});
    return r;
}

TEST(DispatchSummary, TotalsOfAWorkedYear) {
    const DispatchYearTotals t = summarizeDispatchYear(handResult());
    EXPECT_DOUBLE_EQ(t.pv, 4.0);
    EXPECT_DOUBLE_EQ(t.load, 3.0);
    EXPECT_DOUBLE_EQ(t.gridCharge, 1.0);
    EXPECT_DOUBLE_EQ(t.gridDischarge, 0.25);
    // Direct use plus discharge, less the discharge that counts as grid energy: 1.75. The gross
    // figure counts PV on its way into the storage instead: direct 1.5 + charge 2.0 − grid charge
    // 1.0 = 2.5.
    EXPECT_DOUBLE_EQ(t.selfUse, 1.5 + 0.5 - 0.25);
    EXPECT_DOUBLE_EQ(t.selfUseGross, 1.5 + 2.0 - 1.0);
    // The rate divides the gross figure by PV (0.625); autarky divides the net figure by load
    // (about 0.583).
    EXPECT_DOUBLE_EQ(t.selfConsumptionRate, 2.5 / 4.0);
    EXPECT_DOUBLE_EQ(t.autarky, 1.75 / 3.0);
    EXPECT_DOUBLE_EQ(t.storageEndKwh, 3.25);
    EXPECT_DOUBLE_EQ(t.storageDeltaKwh, 1.25);
    // Worked backwards from the end: 3.25 − 1.25 = 2.0, which agrees with 2.9 − 0.9 in the first
    // interval.
    EXPECT_DOUBLE_EQ(t.storageStartKwh, 2.0);
    EXPECT_DOUBLE_EQ(t.batteryLoss, 2.0 - 0.5 - 1.25);
}

TEST(DispatchSummary, MissingOptionalSeries) {
    SeriesMap r;
    for (const NamedSeries& s : handResult()) {
        if (s.name != "gridCharge" && s.name != "gridDischarge" && s.name != "storageChange") r.set(s.name, s.values);
    }
    const DispatchYearTotals t = summarizeDispatchYear(r);
    EXPECT_EQ(t.gridCharge, 0.0);
    EXPECT_EQ(t.gridDischarge, 0.0);
    // With no gridDischarge nothing is deducted, so selfUse rises from 1.75 to 2.0.
    EXPECT_DOUBLE_EQ(t.selfUse, 1.5 + 0.5);
    // Without storageChange the year counts as starting empty.
    EXPECT_DOUBLE_EQ(t.storageDeltaKwh, 3.25);
    EXPECT_DOUBLE_EQ(t.storageStartKwh, 0.0);

    // With zero PV and zero load both ratios would be 0 / 0; they must come out as 0, not NaN.
    SeriesMap empty;
    empty.set("pv", {0.0});
    for (const char* name : {"load", "direct", "charge", "discharge", "feed", "imp", "curtail", "acClipping", "soc"}) {
        empty.set(name, {0.0});
    }
    const DispatchYearTotals zero = summarizeDispatchYear(empty);
    EXPECT_EQ(zero.selfConsumptionRate, 0.0);
    EXPECT_EQ(zero.autarky, 0.0);

    // Unlike the three series dropped above, soc is required: leaving it out throws instead of
    // reading as zero.
    SeriesMap noSoc = handResult();
    SeriesMap without;
    for (const NamedSeries& s : noSoc) {
        if (s.name != "soc") without.set(s.name, s.values);
    }
    EXPECT_THROW(summarizeDispatchYear(without), std::invalid_argument);
}

TEST(DispatchSummary, RecordKeysInTheirOrder) {
    const Json record = dispatchYearTotalsJson(summarizeDispatchYear(handResult()));
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"pv", "load", "direct", "charge", "discharge", "feed", "imp", "curtail",
                                              "acClipping", "gridCharge", "gridDischarge", "selfUse", "selfUseGross",
                                              "selfConsumptionRate", "autarky", "storageEndKwh", "storageDeltaKwh",
                                              "storageStartKwh", "batteryLoss"}));
    // The sum is the whole number 4.0, and it must still be stored as a floating-point value.
    EXPECT_TRUE(record["pv"].is_number_float());
}

TEST(DispatchSummary, CondensesQuarterHoursToHours) {
    const std::size_t n = 4 * kHoursPerYear;
    Series feed(n), soc(n), price(n);
    for (std::size_t i = 0; i < n; ++i) {
        feed[i] = 0.25 * static_cast<double>(i % 4 + 1);  // 0.25 + 0.5 + 0.75 + 1.0 = 2.5 per hour
        // The level rises by 1 each quarter, so the hourly value shows which quarter it was taken
        // from.
        soc[i] = static_cast<double>(i);
        price[i] = 10.0 + static_cast<double>(i % 4);
    }
    SeriesMap quarters;
    quarters.set("feed", feed);
    quarters.set("soc", soc);
    quarters.set("gridSoc", soc);
    quarters.set("parkPriceCt", price);
    const SeriesMap hours = condenseToHourlySeries(quarters);
    ASSERT_EQ(hours.size(), 4u);
    EXPECT_EQ(hours.entries()[0].name, "feed");
    EXPECT_EQ(hours.entries()[3].name, "parkPriceCt");
    // First, inner and last hour. Flows are summed, levels take the last quarter and the price
    // takes the first: hour 17 gives 2.5, 4 · 17 + 3 = 71 and 10.
    for (std::size_t h : {std::size_t{0}, std::size_t{17}, kHoursPerYear - 1}) {
        EXPECT_DOUBLE_EQ(hours.at("feed")[h], 2.5) << h;
        EXPECT_EQ(hours.at("soc")[h], static_cast<double>(4 * h + 3)) << h;
        EXPECT_EQ(hours.at("gridSoc")[h], static_cast<double>(4 * h + 3)) << h;
        EXPECT_EQ(hours.at("parkPriceCt")[h], 10.0) << h;
    }
    EXPECT_EQ(hours.at("feed").size(), kHoursPerYear);

    // One hourly series among quarter-hour ones breaks the common grid, and the whole map is
    // refused.
    quarters.set("imp", Series(kHoursPerYear, 0.0));
    try {
        condenseToHourlySeries(quarters);
        ADD_FAILURE() << "hourly series accepted";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Intervallraster ungültig.");
    }
}

}  // namespace
}  // namespace vantero
