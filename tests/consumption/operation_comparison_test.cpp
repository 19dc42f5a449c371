/*
 * Checks the comparison of measured operating rows with the hourly yearly plan of a calculation
 * result. The helpers build a plan whose values reveal day and hour, so an expected amount shows
 * which plan hour a row was matched to. The tests follow rows into monthly and yearly totals, then
 * into weather correction, warnings and the handling of leap days and damaged plan series.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consumption/operation_comparison.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

// A result whose hourly plan gives each hour of day d (from 0) the value d + hour / 100.
Json planResult(bool storage = false, std::size_t hours = 8760) {
    Json pv = Json::array();
    // The integer division h / 24 gives the day and h % 24 the hour: h = 36 is day 1, hour 12, and
    // gets 1.12. A shorter series can be requested through hours.
    for (std::size_t h = 0; h < hours; ++h) pv.push_back(static_cast<double>(h / 24) + static_cast<double>(h % 24) / 100.0);
    Json result = Json::object();
    result["year1"] = {{"sim", {{"pv", pv}}}};
    result["project"] = {{"battery", {{"enabled", storage}}}};
    return result;
}

// Optional readings default to null, meaning not measured, and imp is null throughout. The nested
// braces of name and value pairs become a JSON object.
Json row(const std::string& time, double pv, Json feed = nullptr, Json poa = nullptr, Json reference = nullptr) {
    return {{"time", time}, {"pv", pv}, {"imp", nullptr}, {"feed", feed}, {"poa", poa}, {"referencePoa", reference}};
}

// Wraps rows into the record that the comparison validates first. rows must already be an array,
// so a single row needs Json::array around it.
Json record(Json rows, int minutes = 60) {
    return {{"version", 1}, {"source", "Zähler"}, {"minutes", minutes}, {"rows", std::move(rows)}};
}

TEST(OperationComparison, QuarterHoursGetAQuarterOfTheirHour) {
    // Day 151 (1 June) hour 13: plan 151.13 kWh.
    const Json rows = Json::array({row("2025-06-01T13:00", 30), row("2025-06-01T13:15", 30),
                                   row("2025-06-01T13:30", 30), row("2025-06-01T13:45", 30)});
    const Json c = compareOperationWithPlan(record(rows, 15), planResult());
    // Months are indexed from 0, so 5 is June. The four quarters are each assigned 151.13 / 4 =
    // 37.7825 kWh, which adds up to the full hour again.
    const Json& june = c["monthly"][5];
    EXPECT_EQ(june["count"], 4);
    EXPECT_NEAR(june["planned"].get<double>(), 151.13, 1e-9);
    EXPECT_NEAR(june["measured"].get<double>(), 120.0, 1e-12);
    EXPECT_EQ(c["intervals"], 4);
    // Coverage is measured against a year in the record's own interval: 8,760 × 4 = 35,040 quarter
    // hours.
    EXPECT_NEAR(c["coverage"].get<double>(), 4.0 / 35040.0, 1e-15);
    EXPECT_NEAR(c["difference"].get<double>(), 120.0 - 151.13, 1e-9);
    // Measured over planned minus 1, here about −0.206, or a fifth below plan.
    EXPECT_NEAR(c["relative"].get<double>(), 120.0 / 151.13 - 1.0, 1e-12);
    EXPECT_EQ(c["scope"], kOperationComparisonScope);
    for (int m = 0; m < 12; ++m) {
        if (m != 5) {
            EXPECT_EQ(c["monthly"][m]["count"], 0) << m;
        }
    }
}

TEST(OperationComparison, LeapDayIsLeftOutAndMarchFirstIsDay59) {
    // The plan has 365 days and thus no value for 29 February. That row is counted in ignoredLeap
    // instead, and 1 March keeps day 31 + 28 = 59 even in a leap year, giving 59.10.
    const Json rows = Json::array({row("2024-02-29T10:00", 5), row("2024-03-01T10:00", 5)});
    const Json c = compareOperationWithPlan(record(rows), planResult());
    EXPECT_EQ(c["ignoredLeap"], 1);
    EXPECT_EQ(c["intervals"], 1);
    EXPECT_NEAR(c["monthly"][2]["planned"].get<double>(), 59.10, 1e-9);
    EXPECT_EQ(c["monthly"][1]["count"], 0);
}

TEST(OperationComparison, WeatherCorrectionNeedsAReferenceOfTenWhPerSquareMetre) {
    // The second reference of 9.99 falls just short of 10. Its row still counts as an interval but
    // stays out of the weather figures.
    const Json rows = Json::array({row("2025-01-02T12:00", 2, nullptr, 400.0, 800.0),
                                   row("2025-01-02T13:00", 2, nullptr, 5.0, 9.99)});
    const Json c = compareOperationWithPlan(record(rows), planResult());
    EXPECT_EQ(c["intervals"], 2);
    EXPECT_EQ(c["weatherIntervals"], 1);
    // Only the noon row: plan 1.12 × 400/800.
    EXPECT_NEAR(c["weatherPlanned"].get<double>(), 0.56, 1e-12);
    // The deviation uses the measured energy of the corrected row, 2 kWh, and not the 4 kWh of
    // both rows.
    EXPECT_NEAR(c["weatherDeviation"].get<double>(), 2.0 / 0.56 - 1.0, 1e-12);
    EXPECT_NEAR(c["monthly"][0]["weatherMeasured"].get<double>(), 2.0, 1e-12);
}

TEST(OperationComparison, WithoutPlannedEnergyTheRatiosAreNull) {
    // The first hour of the year plans 0 kWh.
    const Json c = compareOperationWithPlan(record(Json::array({row("2025-01-01T00:00", 0)})), planResult());
    // A ratio to zero planned energy has no value, so null is reported instead of a division
    // result.
    EXPECT_TRUE(c["relative"].is_null());
    EXPECT_TRUE(c["weatherDeviation"].is_null());
    EXPECT_EQ(c["weatherIntervals"], 0);
}

TEST(OperationComparison, WarningsForGenerationWithoutPlanAndFeedInAboveGeneration) {
    struct Case {
        const char* name;
        Json row;
        bool storage;
        int warnings;
    };
    // The first hour of the year plans 0, while 2 January 12:00 plans 1.12, which keeps the first
    // rule out of the feed-in cases. Both rules leave a margin: 0.02 kWh at a planned zero and
    // 0.22 against 0.2 stay silent. With storage enabled, feed-in above generation gives no
    // warning.
    const Case cases[] = {
        {"generation at a planned zero", row("2025-01-01T00:00", 0.5), false, 1},
        {"small generation at a planned zero", row("2025-01-01T00:00", 0.02), false, 0},
        {"feed-in above generation", row("2025-01-02T12:00", 0.2, 0.3), false, 1},
        {"feed-in above generation with storage", row("2025-01-02T12:00", 0.2, 0.3), true, 0},
        {"feed-in within the margin", row("2025-01-02T12:00", 0.2, 0.22), false, 0},
        // One warning per row even where both rules apply.
        {"both at once", row("2025-01-01T00:00", 0.5, 0.9), false, 1},
    };
    for (const Case& c : cases) {
        const Json out = compareOperationWithPlan(record(Json::array({c.row})), planResult(c.storage));
        EXPECT_EQ(out["warnings"], c.warnings) << c.name;
    }
}

TEST(OperationComparison, ReadsThePlanAsHourlySeriesAndCountsMissingHoursAsZero) {
    // A short or broken plan series never reads beyond its end.
    Json result = planResult(false, 48);
    // Hour 36 is 2 January 12:00. It counts as 0 like 31 December, which lies beyond the 48 hours,
    // so only the 1.11 of 11:00 remains, yet the three rows still count as intervals.
    result["year1"]["sim"]["pv"][36] = "x";
    const Json rows = Json::array({row("2025-01-02T11:00", 1), row("2025-01-02T12:00", 1), row("2025-12-31T23:00", 1)});
    const Json c = compareOperationWithPlan(record(rows), result);
    EXPECT_NEAR(c["planned"].get<double>(), 1.11, 1e-12);
    EXPECT_EQ(c["intervals"], 3);
    // A quarter-hour result keeps sim hourly; its interval series is not read.
    Json quarter = planResult();
    // The 1000 would show up at once if this series were read; the expected 0.05 is the hourly
    // plan for 05:00.
    quarter["year1"]["intervalSim"] = {{"pv", Json::array({1000.0})}};
    EXPECT_NEAR(compareOperationWithPlan(record(Json::array({row("2025-01-01T05:00", 1)})), quarter)["planned"].get<double>(),
                0.05, 1e-12);
}

TEST(OperationComparison, RefusesARecordThatBreaksItsRules) {
    // A record without rows is refused with the count sentence before any comparison takes place.
    EXPECT_EQ(testing_support::sentenceOf([] { compareOperationWithPlan(record(Json::array()), planResult()); }),
              "1–35.136 Messintervalle erforderlich.");
}

}  // namespace
}  // namespace vantero
