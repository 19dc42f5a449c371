/*
 * Checks how yearly amounts of energy become hourly or quarter-hourly series: standard load
 * profiles, heat pump, car charging and measured load curves. The tests mostly ask two things of a
 * series, that it sums to the yearly amount and that single hours or days keep the shape of the
 * reference data. One engine and one calendar of 2025 are shared, and tests that need broken
 * reference data change a copy. The last test covers the switches that tell whether a project uses
 * operating rules, the timeline or quarter hours.
 */
#include <gtest/gtest.h>

#include "engine/energy/consumption_series.hpp"
#include "engine/energy/hour_series.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Loaded once and then shared by the tests, hence const; a test with altered data builds an engine
// of its own.
const CalculationEngine& engine() {
    static const CalculationEngine e(loadReferenceData(assetsDirectory()));
    return e;
}

const std::vector<DayRecord>& year2025() {
    static const std::vector<DayRecord> days = buildDayCalendar(2025, false);
    return days;
}

// The day is an index from 0, so it is one less than the day of the year: index 364 is 31
// December.
double daySum(const std::vector<double>& series, std::size_t day) {
    double sum = 0.0;
    for (std::size_t h = 0; h < 24; ++h) sum += series[24 * day + h];
    return sum;
}

// First day index with the given season and day type.
std::size_t findDay(Season season, DayType type, std::size_t from = 0) {
    for (std::size_t j = from; j < 365; ++j) {
        if (year2025()[j].season == season && year2025()[j].dayType == type) return j;
    }
    // One past the last index stands for no match, so a test has to ask for a pair of season and
    // day type that the calendar holds.
    return 365;
}

TEST(ConsumptionSeries, StandardProfilesSumToTheYearAndFollowTheirShape) {
    for (const char* name : {"h0", "g0", "l2"}) {
        const std::vector<double> series = standardLoadProfileSeries(engine(), name, year2025(), 4000.0);
        ASSERT_EQ(series.size(), 8760u) << name;
        EXPECT_NEAR(sumSeries(series), 4000.0, 1e-9) << name;
    }
    // g0 is not dynamised: hours of one day keep the ratio of the reference
    // values (asset: g0 winter weekday).
    const Json& g0 = engine().referenceData()["profiles"]["g0"]["winter"]["weekday"];
    const std::vector<double> g = standardLoadProfileSeries(engine(), "g0", year2025(), 4000.0);
    const std::size_t d = findDay(Season::Winter, DayType::Weekday);
    // Scaling to 4000 kWh multiplies both hours by the same factor, so it cancels out and the
    // ratio must be that of the reference values.
    EXPECT_NEAR(g[24 * d + 12] / g[24 * d + 3], g0[12].get<double>() / g0[3].get<double>(), 1e-12);
}

TEST(ConsumptionSeries, HouseholdProfileCarriesTheDayFactor) {
    // Day factors of the published H0 dynamisation evaluated in Python:
    // F(1) = 1.242030119608, F(180) = 0.79825408, F(365) = 1.257215955,
    // F(365) / F(4) = 1.007952215008455, F(175) / F(135) = 0.8932004713533642.
    const std::vector<double> s = standardLoadProfileSeries(engine(), "h0", year2025(), 4000.0);
    // Two winter Saturdays (4 January, 31 December by the Saturday rule): the
    // same reference values, so their ratio is the ratio of the day factors.
    const std::size_t saturday = findDay(Season::Winter, DayType::Saturday);
    // The expected ratios belong to these exact days. The check stops the test if the calendar
    // yields another one, instead of comparing with the wrong constant.
    ASSERT_EQ(year2025()[saturday].doy, 4);
    ASSERT_EQ(year2025()[364].dayType, DayType::Saturday);
    EXPECT_NEAR(s[24 * 364 + 18] / s[24 * saturday + 18], 1.007952215008455, 1e-12);
    // Two summer weekdays, 15 May and 24 June.
    const std::size_t a = findDay(Season::Summer, DayType::Weekday);
    // The search starts 40 days after the first match: index 134 + 40 = 174, which is day 175.
    const std::size_t b = findDay(Season::Summer, DayType::Weekday, a + 40);
    ASSERT_EQ(year2025()[a].doy, 135);
    ASSERT_EQ(year2025()[b].doy, 175);
    EXPECT_NEAR(daySum(s, b) / daySum(s, a), 0.8932004713533642, 1e-12);
}

TEST(ConsumptionSeries, UnknownProfileAndBrokenReferenceData) {
    EXPECT_EQ(sentenceOf([] { standardLoadProfileSeries(engine(), "h9", year2025(), 4000.0); }),
              "Unbekanntes Lastprofil: h9");
    // A measured load curve has no standard profile, so its name is refused here like an unknown
    // one.
    EXPECT_EQ(sentenceOf([] { standardLoadProfileSeries(engine(), "measured", year2025(), 4000.0); }),
              "Unbekanntes Lastprofil: measured");
    Json data = engine().referenceData();
    // Leaves 23 of 24 hours in one day type of one season, enough to refuse the whole profile.
    data["profiles"]["h0"]["summer"]["sunday"].erase(23);
    const CalculationEngine shortProfile(data);
    EXPECT_EQ(sentenceOf([&] { standardLoadProfileSeries(shortProfile, "h0", year2025(), 4000.0); }),
              "Referenzdaten ungültig: Lastprofil h0 unvollständig.");
}

TEST(ConsumptionSeries, HeatPumpCarriesHotWaterEveryDayAndHeatingByMonth) {
    const std::vector<double> s = heatPumpProfileSeries(engine(), year2025(), 3650.0, 0.2);
    ASSERT_EQ(s.size(), 8760u);
    EXPECT_NEAR(sumSeries(s), 3650.0, 1e-9);
    // The asset's day shape has mean 1, so a day holds 2 kWh of hot water
    // (3650 × 0.2 / 365) plus 0.8 × 3650 × monthShare / days of month.
    const Json& share = engine().referenceData()["heatingMonthShare"];
    EXPECT_NEAR(daySum(s, 0), 2.0 + 2920.0 * share[0].get<double>() / 31.0, 1e-9);
    // Index 40 is 10 February, hence the second month's share and 28 days; 2920 is the space
    // heating, 0.8 × 3650.
    EXPECT_NEAR(daySum(s, 40), 2.0 + 2920.0 * share[1].get<double>() / 28.0, 1e-9);
    EXPECT_NEAR(daySum(s, 190), 2.0, 1e-12);  // July: no space heating in the asset
    EXPECT_EQ(heatPumpProfileSeries(engine(), year2025(), 0.0, 0.2), newHourSeries());
}

TEST(ConsumptionSeries, VehicleChargingWindows) {
    const std::vector<double> evening = evChargingSeries(engine(), "evening", year2025(), 3650.0);
    EXPECT_NEAR(sumSeries(evening), 3650.0, 1e-9);
    // 3650 kWh a year are 10 kWh a day, spread evenly over six hours, about 1.67 kWh each.
    EXPECT_NEAR(evening[18], 10.0 / 6.0, 1e-12);  // 10 kWh a day over 18 … 23
    EXPECT_EQ(evening[12], 0.0);
    // An unknown name falls back to the evening windows; a mode that is not text is refused
    // further down.
    EXPECT_EQ(evChargingSeries(engine(), "nachts", year2025(), 3650.0), evening);
    EXPECT_EQ(evChargingSeries(engine(), "evening", year2025(), 0.0), newHourSeries());

    const std::vector<double> mixed = evChargingSeries(engine(), "mixed", year2025(), 3650.0);
    const std::size_t weekday = findDay(Season::Winter, DayType::Weekday);
    const std::size_t sunday = findDay(Season::Winter, DayType::Sunday);
    // The mixed mode charges in the evening on weekdays and around midday on Sundays, again six
    // hours for the day's 10 kWh.
    EXPECT_NEAR(mixed[24 * weekday + 20], 10.0 / 6.0, 1e-12);
    EXPECT_EQ(mixed[24 * weekday + 12], 0.0);
    EXPECT_NEAR(mixed[24 * sunday + 12], 10.0 / 6.0, 1e-12);

    // A unit without a mode charges in the daytime windows.
    Json unit = parseJson(R"({"ev":{"enabled":true,"kmPerYear":10000,"kwhPer100km":20,"homeShare":0.5}})");
    // 10000 km / 100 × 20 kWh × 0.5 at home = 1000 kWh.
    const std::vector<double> daytime = unitEvChargingSeries(engine(), unit, year2025());
    EXPECT_NEAR(sumSeries(daytime), 1000.0, 1e-9);
    EXPECT_EQ(daytime, evChargingSeries(engine(), "daytime", year2025(), 1000.0));
    unit["ev"]["mode"] = "evening";
    EXPECT_EQ(unitEvChargingSeries(engine(), unit, year2025()), evChargingSeries(engine(), "evening", year2025(), 1000.0));
    unit["ev"]["mode"] = 3;
    EXPECT_EQ(sentenceOf([&] { unitEvChargingSeries(engine(), unit, year2025()); }), "Ladefenster ungültig.");

    Json data = engine().referenceData();
    // With no hour at the weekend the energy of those days would have nowhere to go, so the data
    // is refused rather than the yearly sum falling short.
    data["evChargingWindows"]["evening"]["weekend"] = Json::array();
    EXPECT_EQ(sentenceOf([&] { evChargingSeries(CalculationEngine(data), "evening", year2025(), 100.0); }),
              "Referenzdaten ungültig: Ladefenster unvollständig.");
}

// A made-up meter record for a year of 8760 hours. The hourly values are always summed from the
// same quarters, so both resolutions agree with originalKwh; the flag decides only whether the
// quarters are included.
Json measuredProfile(bool withQuarters) {
    Json record = Json::object();
    record["source"] = "Zählerportal";
    record["year"] = 2025;
    record["timeBasis"] = "local-normalized";
    record["intervalMinutes"] = withQuarters ? 15 : 60;
    record["unit"] = "kwh";
    Json hourly = Json::array();
    Json quarters = Json::array();
    double total = 0.0;
    for (int h = 0; h < 8760; ++h) {
        double sum = 0.0;
        for (int q = 0; q < 4; ++q) {
            // The pattern of three runs across the hour limits, so hours differ: the first holds
            // 0.25 + 0.5 + 0.75 + 0.25 = 1.75 kWh, the second 2.0.
            const double v = 0.25 * (1 + (h * 4 + q) % 3);  // 0.25, 0.5, 0.75 kWh
            quarters.push_back(v);
            sum += v;
        }
        hourly.push_back(sum);
        total += sum;
    }
    record["originalKwh"] = total;
    record["hourlyKwh"] = std::move(hourly);
    if (withQuarters) record["intervalKwh"] = std::move(quarters);
    return record;
}

TEST(ConsumptionSeries, MeasuredProfilesScaleToTheYearlyConsumption) {
    const Json hourlyOnly = measuredProfile(false);
    const double measuredTotal = hourlyOnly["originalKwh"].get<double>();
    const std::vector<double> hourly = scaleMeasuredHourlyProfile(hourlyOnly, measuredTotal / 2.0);
    EXPECT_NEAR(sumSeries(hourly), measuredTotal / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(hourly[0], hourlyOnly["hourlyKwh"][0].get<double>() / 2.0);

    Json consumption = Json::object();
    consumption["profile"] = "measured";
    consumption["annualKwh"] = 3000;
    consumption["measured"] = hourlyOnly;
    // An hourly record is valid but has no quarters to offer, so the answer is empty and not an
    // error.
    EXPECT_FALSE(measuredIntervalSeries(consumption).has_value());

    consumption["measured"] = measuredProfile(true);
    const std::optional<std::vector<double>> quarters = measuredIntervalSeries(consumption);
    ASSERT_TRUE(quarters.has_value());
    ASSERT_EQ(quarters->size(), 35040u);
    EXPECT_NEAR(sumSeries(*quarters), 3000.0, 1e-6);
    // Scaling to 3000 kWh keeps the shape: the second quarter was 0.5 against 0.25.
    EXPECT_DOUBLE_EQ((*quarters)[1] / (*quarters)[0], 2.0);

    consumption["profile"] = "h0";
    // The chosen profile decides, not the presence of a measured record, which is still stored
    // here.
    EXPECT_FALSE(measuredIntervalSeries(consumption).has_value());
    consumption["profile"] = "measured";
    // With the measured profile chosen again, an unknown time basis is an error instead of an
    // empty answer.
    consumption["measured"]["timeBasis"] = "utc";
    EXPECT_EQ(sentenceOf([&] { measuredIntervalSeries(consumption); }), "Zeitbasis des Lastgangs unbekannt.");
    EXPECT_EQ(sentenceOf([&] { scaleMeasuredHourlyProfile(Json(nullptr), 1000.0); }), "Gemessener Lastgang fehlt.");
}

TEST(ConsumptionSeries, QuarterHourSwitches) {
    struct Case {
        const char* name;
        const char* project;
        bool rules, timeline, ggv;
    };
    // The two flags count only as JSON true; 1 and "true" leave them off. The ggv switch needs the
    // block enabled, the units input mode and at least one unit with a vehicle or quarter-hour
    // values, so one such unit among several is enough and an hourly measurement is not.
    const Case cases[] = {
        {"empty", R"({})", false, false, false},
        {"flags on", R"({"consumption":{"management":{"enabled":true},"timeline":{"enabled":true}}})", true, true, false},
        {"flags not boolean", R"({"consumption":{"management":{"enabled":1},"timeline":{"enabled":"true"}}})", false,
         false, false},
        {"ggv off with vehicle",
         R"({"ggv":{"enabled":false,"inputMode":"units","units":[{"id":"a","vehicle":{"mode":"pv"}}]}})", false, false,
         false},
        {"ggv units with vehicle",
         R"({"ggv":{"enabled":true,"inputMode":"units","units":[{"id":"a"},{"id":"b","vehicle":{"mode":"pv"}}]}})",
         false, false, true},
        {"ggv units with quarter hours",
         R"({"ggv":{"enabled":true,"inputMode":"units","units":[{"id":"a","measured":{"intervalKwh":[1]}}]}})", false,
         false, true},
        {"ggv units with hourly measurement",
         R"({"ggv":{"enabled":true,"inputMode":"units","units":[{"id":"a","measured":{"hourlyKwh":[1]}}]}})", false,
         false, false},
        {"ggv building mode ignores a stale unit list",
         R"({"ggv":{"enabled":true,"inputMode":"building","unitCount":2,"participantCount":2,"annualBuildingKwh":5000,
             "units":[{"id":"a","vehicle":{"mode":"pv"}}]}})",
         false, false, false},
    };
    for (const Case& c : cases) {
        const Json project = parseJson(c.project);
        EXPECT_EQ(isOperatingRulesEnabled(project), c.rules) << c.name;
        EXPECT_EQ(isTimelineEnabled(project), c.timeline) << c.name;
        EXPECT_EQ(ggvNeedsQuarterHours(project), c.ggv) << c.name;
    }
}

}  // namespace
}  // namespace vantero
