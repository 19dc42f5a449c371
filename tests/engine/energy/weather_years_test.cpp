// Weather-year statistics: the sample figures, the record over the rows,
// the runs per year with their shading reuse, and the pipeline that adds
// weatherAnalysis to a full calculation only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/format_error.hpp"
#include "engine/energy/price_status.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/study_fixture.hpp"
#include "engine/energy/weather_sample.hpp"
#include "engine/energy/weather_years.hpp"
#include "engine/shading/shading_fixture.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Sets usefulKwh to 0.9 of pvKwh in each row, so the two statistics of one record are tied
// together: the mean of useful must come out as 0.9 of the mean of pv, which the summary test
// checks.
Json rowsOf(const std::vector<double>& pv) {
    Json rows = Json::array();
    for (double value : pv) rows.push_back(Json{{"pvKwh", value}, {"usefulKwh", value * 0.9}});
    return rows;
}

// The samples are handed over unsorted, so the quantile function has to sort them itself. For p =
// 0.5 the position is h = 1.5, halfway between the second and third sorted value: 2 + 0.5 × (3 −
// 2) = 2.5.
TEST(WeatherSample, QuantilesAndSpreadOfFourValues) {
    // Worked by hand: h = 3 × p on the sorted values 1, 2, 3, 4.
    EXPECT_DOUBLE_EQ(empiricalQuantile({4, 1, 3, 2}, 0.5), 2.5);
    // h = 3 × 0.1 = 0.3 gives 1 + 0.3 = 1.3, and h = 2.7 below gives 3 + 0.7 = 3.7. Neither p is
    // exact in binary, hence the tolerance instead of an exact comparison.
    EXPECT_NEAR(empiricalQuantile({4, 1, 3, 2}, 0.1), 1.3, 1e-12);
    EXPECT_NEAR(empiricalQuantile({4, 1, 3, 2}, 0.9), 3.7, 1e-12);
    // p = 0 and p = 1 are allowed and hit the smallest and largest value. At p = 1 the position is
    // already the last index, so there is no upper neighbour to interpolate towards.
    EXPECT_DOUBLE_EQ(empiricalQuantile({4, 1, 3, 2}, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(empiricalQuantile({4, 1, 3, 2}, 1.0), 4.0);
    // With one value h is 0 for any p, so that value is the answer.
    EXPECT_DOUBLE_EQ(empiricalQuantile({7}, 0.9), 7.0);

    // Integer and floating-point JSON numbers are mixed because both must count as numbers. The
    // squared deviations from the mean 2.5 are 2.25, 0.25, 0.25 and 2.25; their sum 5 over n − 1 =
    // 3 gives the 5/3 under the root below, so the spread is the sample form and not the one
    // divided by n.
    const Json rows = Json::array({Json{{"pvKwh", 3}}, Json{{"pvKwh", 1.0}}, Json{{"pvKwh", 4}}, Json{{"pvKwh", 2}}});
    const Json stats = describeWeatherSample(rows, "pvKwh");
    std::vector<std::string> keys;
    for (const auto& [key, value] : stats.items()) keys.push_back(key);
    // The vectors compare in order, so the key sequence is part of the contract and not just the
    // set of names. This relies on Json iterating its keys in insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{"mean", "median", "q10", "q90", "min", "max", "sampleStdDev", "cv"}));
    EXPECT_DOUBLE_EQ(stats["mean"].get<double>(), 2.5);
    EXPECT_DOUBLE_EQ(stats["median"].get<double>(), 2.5);
    EXPECT_NEAR(stats["q10"].get<double>(), 1.3, 1e-12);
    EXPECT_NEAR(stats["q90"].get<double>(), 3.7, 1e-12);
    EXPECT_DOUBLE_EQ(stats["min"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(stats["max"].get<double>(), 4.0);
    // √(5/3) and √(5/3) / 2.5, evaluated with Python's math module.
    EXPECT_NEAR(stats["sampleStdDev"].get<double>(), 1.2909944487358056, 1e-12);
    EXPECT_NEAR(stats["cv"].get<double>(), 0.5163977794943222, 1e-12);
}

// A string, a null and a missing key each enter the sample as 0 instead of being skipped or
// throwing. Skipping them would leave an empty sample, which is refused at the end of this test.
TEST(WeatherSample, NonNumbersCountZeroAndRefusedQuantiles) {
    const Json rows = Json::array({Json{{"pvKwh", "viel"}}, Json{{"pvKwh", nullptr}}, Json::object()});
    const Json stats = describeWeatherSample(rows, "pvKwh");
    EXPECT_EQ(stats["mean"], 0.0);
    EXPECT_EQ(stats["cv"], 0.0);  // no division by a mean of 0

    // NaN needs its own case: p < 0 and p > 1 are both false for it, so a range check written that
    // way would let it through.
    for (double p : {-0.1, 1.1, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(sentenceOf([&] { empiricalQuantile({1, 2}, p); }), kQuantileInvalid) << p;
    }
    // An empty sample is refused even for a valid p, because there is no value to pick. The
    // description of an empty row list ends in the same sentence.
    EXPECT_EQ(sentenceOf([] { empiricalQuantile({}, 0.5); }), kQuantileInvalid);
    EXPECT_EQ(sentenceOf([] { describeWeatherSample(Json::array(), "pvKwh"); }), kQuantileInvalid);
}

TEST(WeatherYearsSummary, RecordKeysNoticeAndFingerprint) {
    struct Case {
        int years;
        const char* notice;
    };
    // 9 and 10 years sit on either side of the switch between the two notices: 9 still gets the
    // one for a small sample, 10 already the one for a large sample.
    for (const Case c : {Case{5, kWeatherSampleSmall}, Case{9, kWeatherSampleSmall}, Case{10, kWeatherSampleLarge}}) {
        Json set = Json{{"kind", "vantero.weather-years"}, {"version", 1}, {"years", Json::array()}};
        std::vector<double> pv;
        for (int i = 0; i < c.years; ++i) {
            // Consecutive years from 1990 with distinct fingerprints "aa", "bb" and so on, all
            // from one radiation database, so the record can name a single one.
            set["years"].push_back(
                Json{{"year", 1990 + i}, {"fingerprint", std::string(2, 'a' + i)}, {"radiationDatabase", "PVGIS-ERA5"}});
            pv.push_back(1000.0 + i);
        }
        const Json record = summarizeWeatherYears(rowsOf(pv), set);
        std::vector<std::string> keys;
        for (const auto& [key, value] : record.items()) keys.push_back(key);
        // The exact key order is checked, as for the statistics above; a new or moved entry in the
        // record has to be followed here.
        EXPECT_EQ(keys, (std::vector<std::string>{"version", "rows", "count", "firstYear", "lastYear",
                                                  "datasetFingerprint", "radiationDatabase", "pv", "useful",
                                                  "normalization", "limits", "quantileMethod", "sampleNotice"}))
            << c.years;
        EXPECT_EQ(record["version"], 1);
        EXPECT_EQ(record["count"], c.years);
        EXPECT_EQ(record["firstYear"], 1990);
        // The last year is 1990 + (years − 1): 1994 for five years, 1999 for ten.
        EXPECT_EQ(record["lastYear"], 1989 + c.years);
        EXPECT_EQ(record["radiationDatabase"], "PVGIS-ERA5");
        EXPECT_EQ(record["sampleNotice"], c.notice) << c.years;
        // The mean is linear, so scaling each row by 0.9 scales it too. The tolerance covers the
        // rounding of the separate products and sums.
        EXPECT_NEAR(record["useful"]["mean"].get<double>(), record["pv"]["mean"].get<double>() * 0.9, 1e-9);
    }

    // SHA-256 of ["aa","bb"], computed with Python's hashlib.
    const Json two = Json{{"years", Json::array({Json{{"fingerprint", "aa"}}, Json{{"fingerprint", "bb"}}})}};
    // The entries here hold nothing but a fingerprint, so the hash can be formed without the year,
    // the kind or the version. It covers the compact JSON text of the list, which makes the order
    // of the years count.
    EXPECT_EQ(weatherYearsFingerprint(two), "c7ec6d9bb93d526abb5919832ad473027244d476d593175329bfa9d66a1411b0");
}

// Records every year's run; answers with a fixed first year and a shading
// record of its own.
struct YearRecorder {
    std::vector<Json> projects;
    // The copied options still hold the shading as a pointer, whose target may change or go away
    // after the call. Tests therefore read the shading from shadingSeen, which holds a copy of the
    // value.
    std::vector<EnergyBalanceOptions> options;
    std::vector<Json> shadingSeen;  // null where no shading was handed in

    // Stands in for the real energy calculation. The project is stored before anything is
    // computed, so projects.size() is the number of the current call, counted from 1, and the PV
    // figures are 5100, 5200 and 5300 for three years.
    Json operator()(const Json& yearProject, const EnergyBalanceOptions& o) {
        projects.push_back(yearProject);
        options.push_back(o);
        shadingSeen.push_back(o.shading != nullptr ? *o.shading : Json());
        const double pv = 5000.0 + 100.0 * static_cast<double>(projects.size());
        Json calc = Json::object();
        calc["year1"] = Json{{"totals",
                              {{"pv", pv},
                               {"feed", 3000.0},
                               {"curtail", 1.5},
                               {"acClipping", 2.5},
                               {"batteryLoss", 120.0},
                               {"balance", {{"passed", true}}}}},
                             {"monthly", {{"pv", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}}}};
        // The second call reports a failed audit while its totals.balance still says passed, so
        // the row's flag can be seen to follow the audit. Useful energy is kept 200 below PV to
        // tell the two figures apart.
        calc["yieldAudit"] = Json{{"usefulKwh", pv - 200.0}, {"passed", projects.size() != 2}};
        // The shading is labelled with the call that made it, so a later run shows whose record it
        // was given.
        calc["shading"] = Json{{"from", "year " + std::to_string(projects.size())}};
        return calc;
    }
};

// Builds a project whose main weather and whose three weather years carry separately chosen hour
// offsets, since their equality decides on shading reuse. With withMainWeather false the location
// has no weather at all and mainOffset goes unused.
Json projectWithYears(double mainOffset, double yearsOffset, bool withMainWeather = true) {
    Json p = Json::object();
    p["kind"] = "vantero.project";
    // The source "alt" and the empty monthly irradiation are placeholders that a year's run has to
    // replace with its own dataset's values; if they survive, the location checks fail.
    p["location"] = Json{{"lat", 52.52}, {"lon", 13.405}, {"source", "alt"}, {"ghiMonthly", Json::array()}};
    if (withMainWeather) p["location"]["weather"] = Json{{"irradianceOffsetHours", mainOffset}, {"year", 1999}};
    Json set = test::weatherYearSet(3, yearsOffset);
    p["location"]["weatherYears"] = set;
    // The scenario the yearly runs use stands second, so code that simply took the first one would
    // be noticed.
    p["scenarios"] = Json::array({Json{{"key", "niedrig"}}, Json{{"key", "mittel"}, {"label", "Mittel"}}});
    p["battery"] = Json{{"enabled", true}};
    return p;
}

// Both offsets are 0.5, so the main calculation's shading applies to all three years. The recorder
// returns a different shading from each call, and none of those may displace the main one.
TEST(WeatherYearRuns, YearsOfTheMainOffsetReuseTheMainShading) {
    const Json project = projectWithYears(0.5, 0.5);
    const Json before = project;
    const Json result = Json{{"shading", {{"from", "main"}}}};
    YearRecorder recorder;
    // std::ref keeps the calls on this recorder. A callable stored by value would otherwise be a
    // copy, and the records would be lost with it.
    const Json analysis = analyzeWeatherYears(project, result, std::ref(recorder));

    // Stops the test here if the number of runs is wrong, because the loop below indexes the
    // recorded vectors.
    ASSERT_EQ(recorder.projects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.shadingSeen[i], Json({{"from", "main"}})) << i;
        const EnergyBalanceOptions& o = recorder.options[i];
        // A year's run is cut down to what the rows need: energy without the rest, no phase
        // comparison, no reference without battery and a single scenario.
        EXPECT_TRUE(o.energyOnly);
        EXPECT_FALSE(o.withPhaseComparison);
        EXPECT_FALSE(o.withNoBatteryReference);
        ASSERT_TRUE(o.scenarios.has_value());
        EXPECT_EQ(*o.scenarios, Json::array({project["scenarios"][1]}));

        // The year's own location: its dataset as weather, its monthly
        // irradiation and source, no set of years.
        const Json& dataset = project["location"]["weatherYears"]["years"][i];
        const Json& location = recorder.projects[i]["location"];
        EXPECT_FALSE(location.contains("weatherYears"));
        EXPECT_EQ(location["weather"], dataset);
        EXPECT_EQ(location["lat"], 52.52);
        // The project's own list is empty, so twelve entries can only come from the year's
        // dataset.
        EXPECT_EQ(location["ghiMonthly"].size(), 12u);
        // The source text names the span from first to last year, which for a single weather year
        // repeats the same number: 2002–2002 for i = 1.
        EXPECT_EQ(location["source"], "PVGIS 5.2 · PVGIS-SARAH3 · " + std::to_string(2001 + i) + "–" +
                                          std::to_string(2001 + i) + " · Abruf 05.03.2024");
        EXPECT_EQ(recorder.projects[i]["battery"], project["battery"]);
    }
    // The locations are changed on copies: the caller's project still has its set of years, its
    // old source and its empty monthly list.
    EXPECT_EQ(project, before);
    EXPECT_EQ(analysis["count"], 3);
}

// With offsets 0.0 and 0.5 the main shading does not fit the years, so the first run gets none and
// computes its own; the second and third then receive the record of year 1. A project without main
// weather has no offset to match and takes the same path.
TEST(WeatherYearRuns, AnotherOffsetComputesOnceAndReusesThatShading) {
    for (const bool withMainWeather : {true, false}) {
        const Json project = projectWithYears(0.0, 0.5, withMainWeather);
        YearRecorder recorder;
        analyzeWeatherYears(project, Json{{"shading", {{"from", "main"}}}}, std::ref(recorder));
        ASSERT_EQ(recorder.shadingSeen.size(), 3u);
        EXPECT_TRUE(recorder.shadingSeen[0].is_null()) << withMainWeather;
        EXPECT_EQ(recorder.shadingSeen[1], Json({{"from", "year 1"}})) << withMainWeather;
        EXPECT_EQ(recorder.shadingSeen[2], Json({{"from", "year 1"}})) << withMainWeather;
    }
    // A calculation without shading starts with an empty cache.
    YearRecorder recorder;
    // The offsets agree here, but the result has no shading entry to hand on, so the first run
    // must still receive none.
    analyzeWeatherYears(projectWithYears(0.5, 0.5), Json::object(), std::ref(recorder));
    EXPECT_TRUE(recorder.shadingSeen[0].is_null());
}

TEST(WeatherYearRuns, RowsCarryTheYearsFiguresAndDatasetEntries) {
    const Json project = projectWithYears(0.5, 0.5);
    YearRecorder recorder;
    const Json analysis = analyzeWeatherYears(project, Json::object(), std::ref(recorder));
    const Json& rows = analysis["rows"];
    ASSERT_EQ(rows.size(), 3u);
    const Json& dataset = project["location"]["weatherYears"]["years"][0];
    const Json& row = rows[0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : row.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"year", "pvKwh", "usefulKwh", "feedKwh", "curtailKwh", "clippingKwh",
                                              "storageLossKwh", "ghiKwhM2", "sourceUrl", "fingerprint", "rawSha256",
                                              "fetchedAt", "removedLeapDayGhiKwhM2", "interpolatedHours",
                                              "monthlyPvKwh", "balancePassed"}));
    EXPECT_EQ(row["year"], 2001);
    // The first call yields 5000 + 100 × 1 = 5100. The useful figure comes from the yield audit,
    // 5100 − 200 = 4900, while feed-in, curtailment, clipping and storage loss come from the first
    // year's totals.
    EXPECT_EQ(row["pvKwh"], 5100.0);
    EXPECT_EQ(row["usefulKwh"], 4900.0);
    EXPECT_EQ(row["feedKwh"], 3000.0);
    EXPECT_EQ(row["curtailKwh"], 1.5);
    EXPECT_EQ(row["clippingKwh"], 2.5);
    EXPECT_EQ(row["storageLossKwh"], 120.0);
    double ghi = 0.0;
    // The yearly irradiation is the sum of the twelve monthly values derived from the hourly
    // dataset, so the row and the year's location rest on the same function.
    for (double month : monthlyGhiFromWeather(dataset)) ghi += month;
    EXPECT_DOUBLE_EQ(row["ghiKwhM2"].get<double>(), ghi);
    for (const char* key : {"sourceUrl", "fingerprint", "rawSha256", "fetchedAt", "removedLeapDayGhiKwhM2",
                            "interpolatedHours"}) {
        // These entries are carried over from the dataset unchanged, so a row can be traced back
        // to the data it was computed from.
        EXPECT_EQ(row[key], dataset[key]) << key;
    }
    EXPECT_EQ(row["monthlyPvKwh"].size(), 12u);
    EXPECT_TRUE(row["balancePassed"].get<bool>());
    // The second year's audit failed: flagged, and still in the statistics.
    EXPECT_FALSE(rows[1]["balancePassed"].get<bool>());
    // (5100 + 5200 + 5300) / 3 = 5200.
    EXPECT_DOUBLE_EQ(analysis["pv"]["mean"].get<double>(), 5200.0);
    EXPECT_EQ(analysis["datasetFingerprint"], weatherYearsFingerprint(project["location"]["weatherYears"]));
}

// The check runs before a year is computed: the first one passes and year 1 runs, the second
// throws before year 2 starts, which leaves one recorded project. The exception reaches the
// caller, and no partial record is returned.
TEST(WeatherYearRuns, CancelStopsBetweenYearsAndYearErrorsPass) {
    const Json project = projectWithYears(0.5, 0.5);
    YearRecorder recorder;
    int checks = 0;
    EXPECT_EQ(sentenceOf([&] {
                  analyzeWeatherYears(project, Json::object(), std::ref(recorder), [&] {
                      if (++checks == 2) throw FormatError("abgebrochen");
                  });
              }),
              "abgebrochen");
    EXPECT_EQ(recorder.projects.size(), 1u);

    // An error from the year calculation itself passes through with its sentence unchanged; the
    // failing year is not dropped from the sample.
    EXPECT_EQ(sentenceOf([&] {
                  analyzeWeatherYears(project, Json::object(), [](const Json&, const EnergyBalanceOptions&) -> Json {
                      throw FormatError("Jahr fehlerhaft.");
                  });
              }),
              "Jahr fehlerhaft.");
}

class WeatherYearsPipeline : public ::testing::Test {
protected:
    // A null cache means a calculation from scratch. The cached result is taken by value and moved
    // on, so the caller's copy stays usable for comparison.
    static Json calculate(const Json& project, Json cached = nullptr) {
        return calculateProject(test::studyReferenceData(), project, std::move(cached));
    }
};

TEST_F(WeatherYearsPipeline, FullCalculationAddsTheAnalysis) {
    const Json project = test::exampleWithWeatherYears(3);
    const Json result = calculate(project);
    ASSERT_TRUE(result.contains("weatherAnalysis"));
    const Json& analysis = result["weatherAnalysis"];
    EXPECT_EQ(analysis["count"], 3);
    EXPECT_EQ(analysis["firstYear"], 2001);
    EXPECT_EQ(analysis["lastYear"], 2003);
    EXPECT_EQ(analysis["sampleNotice"], kWeatherSampleSmall);
    EXPECT_EQ(analysis["radiationDatabase"], "PVGIS-SARAH3");
    const Json& rows = analysis["rows"];
    // The first year is the project's own weather: the same first-year PV.
    EXPECT_DOUBLE_EQ(rows[0]["pvKwh"].get<double>(), result["year1"]["totals"]["pv"].get<double>());
    EXPECT_DOUBLE_EQ(rows[0]["usefulKwh"].get<double>(), result["yieldAudit"]["usefulKwh"].get<double>());
    // Brighter years give more energy.
    EXPECT_LT(rows[0]["pvKwh"].get<double>(), rows[1]["pvKwh"].get<double>());
    EXPECT_LT(rows[1]["pvKwh"].get<double>(), rows[2]["pvKwh"].get<double>());
    for (const Json& row : rows) EXPECT_TRUE(row["balancePassed"].get<bool>());
    // Minimum and maximum are picked from the rows without arithmetic, so exact equality holds.
    EXPECT_EQ(analysis["pv"]["min"], rows[0]["pvKwh"]);
    EXPECT_EQ(analysis["pv"]["max"], rows[2]["pvKwh"]);
    // The yearly locations drop the set of years, but the project inside the result must keep it.
    EXPECT_EQ(result["project"]["location"]["weatherYears"], project["location"]["weatherYears"]);
}

TEST_F(WeatherYearsPipeline, NoAnalysisWithoutYearsAndNoneRecomputedOnReuse) {
    EXPECT_FALSE(calculate(test::exampleStudyProject()).contains("weatherAnalysis"));

    Json project = test::exampleWithWeatherYears(2);
    Json cached = calculate(project);
    // A marker the reuse would overwrite if it ran the years again.
    cached["weatherAnalysis"]["count"] = 99;
    // A price change leaves the energy side untouched, so the earlier energy result can be reused.
    // This is the situation in which the weather years must not run again.
    project["economics"]["electricityPrice"] = 41.0;
    confirmPriceReview(project);
    const Json reused = calculate(project, cached);
    // Shows that the reuse path was really taken. A fresh analysis would have put 2 in place of
    // the marker checked next.
    EXPECT_EQ(reused["_energyReused"], true);
    EXPECT_EQ(reused["weatherAnalysis"]["count"], 99);
}

TEST_F(WeatherYearsPipeline, ShadedPlantReusesItsShadingForEveryYear) {
    // The example on an adopted roof with a chimney; its site is the
    // fixture's origin, and so are the weather years.
    Json project = test::exampleStudyProject();
    const Json planner = test::chimneyHousePlanner();
    project["planner"] = planner;
    // The planner has to be in the project and its layout recomputed before adoption. The
    // coordinates are set after that, so the site holds the fixture's origin whatever the adoption
    // writes.
    project = adoptLayoutIntoProject(project, recomputePlannerLayout(planner));
    project["location"]["lat"] = test::kOrigin.lat;
    project["location"]["lon"] = test::kOrigin.lng;
    Json set = test::weatherYearSet(2, 0.5, test::kOrigin.lat, test::kOrigin.lng);
    // The first weather year becomes the main weather, with the same offset, so the main shading
    // fits both years. It must be read before the set is moved into the project on the next line.
    test::useWeather(project["location"], set["years"][0]);
    project["location"]["weatherYears"] = std::move(set);
    confirmPriceReview(project);

    const Json result = calculate(project);
    ASSERT_TRUE(result.contains("shading"));
    // A real loss is required: without one, the equality below would also hold for runs that
    // ignored the shading.
    EXPECT_GT(result["shading"]["lossFraction"].get<double>(), 0.0);
    const Json& rows = result["weatherAnalysis"]["rows"];
    // The first year runs on the main calculation's shading and weather:
    // the same first-year PV to the last bit.
    EXPECT_EQ(rows[0]["pvKwh"], result["year1"]["totals"]["pv"]);
    EXPECT_LT(rows[0]["pvKwh"].get<double>(), rows[1]["pvKwh"].get<double>());
}

}  // namespace
}  // namespace vantero
