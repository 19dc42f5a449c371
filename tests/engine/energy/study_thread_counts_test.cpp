// The planning studies on the worker pool: the same bytes and the same
// progress messages with one thread as with four, the shading that the
// years side by side are handed, and a cancel while they run.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "document/format_error.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/electrical_rooftop_fixture.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/study_fixture.hpp"
#include "engine/energy/system_combination_search.hpp"
#include "engine/energy/weather_years.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "engine/shading/shading_fixture.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/layout_variant_search.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "parks/ground_site.hpp"
#include "results/analysis_workspace.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

// The thread limit outlives a single test, so TearDown sets 0 after each one, also after a failed
// expectation. Without it the limits of 1 and 4 set below would carry over into later tests of the
// same process.
class StudyThreadCounts : public ::testing::Test {
protected:
    void TearDown() override { setCalculationThreadLimit(0); }
};

using Study = std::function<Json(const PlanningProgress& progress, const CancelCheck& cancel)>;

// Serves as the layout search's own input and as the base that groundSearchInput changes. The
// reference data is copied out of its shared pointer, so edits to the returned input do not reach
// the other tests.
Json generalSearchInput() {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 6.5, 8, "pitched", 30));
    Json input = Json::object();
    input["project"] = test::exampleStudyProject();
    input["data"] = *test::studyReferenceData();
    input["planner"] = planner;
    return input;
}

// Two row gaps on a small field with the 3D scene.
Json groundSearchInput() {
    Json input = generalSearchInput();
    // A reference into input, so the edits below land in the returned value. The new planner has
    // to go to both places, the input and its project, or the two would describe different roofs.
    Json& project = input["project"];
    project["system"]["installationType"] = "ground";
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::withTable(test::southRoof("g", 16, 20, "ground", 20), 4, 2, 0.5, 3.0));
    input["planner"] = planner;
    project["planner"] = planner;
    project["groundSite"] = defaultGroundSiteEvidence();
    park_fixtures::reviewGroundSiteEvidence(project);
    // One tilt, one row count and two gaps give 1 x 1 x 2 = 2 table variants, enough to put two
    // candidates on the pool while the test stays short.
    input["groundTables"] = Json{{"roofIndex", 0},          {"mounting", "ground"}, {"tilts", Json::array({20})},
                                 {"rows", Json::array({2})}, {"rowGaps", Json::array({3.0, 6.0})},
                                 {"columns", 4},            {"tableGap", 0.5}};
    return input;
}

const test::Rooftop& house() {
    // Built on the first call and then shared by reference. It is const, so a caller that wants
    // another house copies a part of it first.
    static const test::Rooftop r = test::rooftop();
    return r;
}

// An entry refused as a whole between two admitted ones, an inverter the
// catalog lacks and one storage size: rows and rejections interleave.
Json jointSearchInput() {
    // The default job already brings one inverter and one storage option, and one of each is added
    // below. With three entries that makes 3 x 2 x 2 = 12 combinations on paper, of which those of
    // the entry without a roof and those with the missing inverter are refused.
    Json project = house().simple;
    project["system"].erase("electricalYield");
    Json bare = project;
    bare["roof"] = nullptr;
    Json settings = defaultOptimizationJob();
    settings["confirmed"] = true;
    settings["source"] = "Angebot Elektro Muster 2026";
    settings["inverters"].push_back(
        Json{{"id", "missing"}, {"costDelta", 500}, {"replacementCost", 1500}, {"source", "Angebot"}});
    settings["storage"].push_back(Json{{"capacity", 5.0}, {"power", 2.5}, {"cost", 5000}, {"replacementCost", 0}});
    Json input = Json::object();
    input["settings"] = settings;
    input["data"] = *test::studyReferenceData();
    input["catalog"] = house().catalog;
    // The first and third entries hold the same project and differ in id and name alone. If
    // results were collected in the order in which threads finish, the swapped names would show in
    // the compared bytes.
    input["entries"] = Json::array({Json{{"id", "v1"}, {"name", "Haus"}, {"project", project}},
                                    Json{{"id", "v2"}, {"name", "Ohne Belegung"}, {"project", bare}},
                                    Json{{"id", "v3"}, {"name", "Haus 2"}, {"project", project}}});
    return input;
}

// Size 0 is the case without storage: capacity, power and cost are all 0. For four sizes the
// capacities are 0, 2.5, 5 and 7.5 and the costs 0, 1800, 3600 and 5400.
Json sizesInput(int sizes) {
    Json options = Json::array();
    for (int i = 0; i < sizes; ++i) {
        options.push_back(Json{{"capacity", 2.5 * i}, {"power", i == 0 ? 0.0 : 2.0}, {"cost", 1800 * i},
                               {"replacementCost", 0}});
    }
    return Json{{"data", *test::studyReferenceData()}, {"project", test::exampleStudyProject()}, {"options", options}};
}

// The shaded roof of the chimney house; its own weather at offset 0.5 h,
// the years at another offset: the first year computes the shading the
// others reuse.
Json shadedProjectWithYears(int count, double offset) {
    // The order matters: the planner is set before its recomputed layout is adopted, the
    // coordinates follow, and prices are confirmed last, after the edits. The weather is generated
    // for the same coordinates that the location is given, so site and datasets agree.
    Json project = test::exampleStudyProject();
    const Json planner = test::chimneyHousePlanner();
    project["planner"] = planner;
    project = adoptLayoutIntoProject(project, recomputePlannerLayout(planner));
    project["location"]["lat"] = test::kOrigin.lat;
    project["location"]["lon"] = test::kOrigin.lng;
    Json years = Json::array();
    for (int i = 0; i < count; ++i) {
        years.push_back(test::historicalWeatherYear(2001 + i, 0.9 + 0.02 * i, offset, test::kOrigin.lat, test::kOrigin.lng));
    }
    // The project's own weather is the year 2000, which is not among the compared years from 2001
    // on. Its offset stays at 0.5 whatever offset the years get, and that difference is what the
    // shading case needs.
    test::useWeather(project["location"], test::historicalWeatherYear(2000, 1.0, 0.5, test::kOrigin.lat, test::kOrigin.lng));
    project["location"]["weatherYears"] = Json{{"kind", "vantero.weather-years"}, {"version", 1}, {"years", years}};
    project["schemaVersion"] = 20;
    confirmPriceReview(project);
    return project;
}

struct StudyCase {
    const char* name;
    Study run;
};

// Each lambda builds its input anew when it is run, so no run can see what an earlier one left
// behind. Studies that ignore the progress argument report nothing, and their progress lists
// compare as empty on both sides.
std::vector<StudyCase> studies() {
    return {
        {"ground tables",
         [](const PlanningProgress& p, const CancelCheck& c) { return searchTableLayoutVariants(groundSearchInput(), p, c); }},
        {"general layout search",
         [](const PlanningProgress& p, const CancelCheck& c) { return searchTableLayoutVariants(generalSearchInput(), p, c); }},
        {"joint search",
         [](const PlanningProgress&, const CancelCheck& c) { return searchSystemCombinations(jointSearchInput(), c); }},
        {"weather years",
         [](const PlanningProgress&, const CancelCheck& c) {
             return calculateProject(test::studyReferenceData(), test::exampleWithWeatherYears(4), nullptr, c);
         }},
        {"shaded weather years at another offset",
         [](const PlanningProgress&, const CancelCheck& c) {
             // Offset 0.0 against the project's 0.5 keeps the years from using the main shading.
             // In the case before, the years share the offset of the main weather and the project
             // has no surveyed roof.
             return calculateProject(test::studyReferenceData(), shadedProjectWithYears(4, 0.0),
                                     nullptr, c);
         }},
        {"storage sizes",
         [](const PlanningProgress& p, const CancelCheck& c) { return compareBatterySizes(sizesInput(4), p, c); }},
    };
}

TEST_F(StudyThreadCounts, OneThreadAndFourGiveTheSameBytesAndProgress) {
    for (const StudyCase& study : studies()) {
        // Index 0 holds the run with one thread and index 1 the run with four.
        std::string bytes[2];
        std::vector<Json> progress[2];
        const std::size_t limits[2] = {1, 4};
        for (int k = 0; k < 2; ++k) {
            setCalculationThreadLimit(limits[k]);
            // The empty braces pass no cancel check, so both runs go to their end. The progress
            // vector has no lock: a study must not call the progress callback from two threads at
            // once, even when its pieces run on several.
            bytes[k] = canonicalJson(study.run([&](const Json& step) { progress[k].push_back(step); }, {}));
        }
        EXPECT_EQ(bytes[0], bytes[1]) << study.name;
        EXPECT_EQ(progress[0], progress[1]) << study.name;
    }
}

TEST_F(StudyThreadCounts, ACancelWhileRunningThrowsAndAnswersNothing) {
    // A local type unrelated to FormatError or std::exception. A study that catches its own
    // failures to list them as rejections must still let this one through to the caller.
    struct Cancelled {};
    setCalculationThreadLimit(4);
    for (const StudyCase& study : studies()) {
        // A cancel once a few pieces have been asked about; the layout
        // searches ask once more per candidate while generating them.
        std::atomic<int> asked{0};
        std::vector<Json> progress;
        bool answered = false;
        try {
            study.run([&](const Json& step) { progress.push_back(step); },
                      [&] {
                          // The first two questions pass; the third and every later one throw. The
                          // count is atomic because several workers may ask at once, and a throw
                          // on a worker has to reach the calling thread to be caught below.
                          if (++asked > 2) throw Cancelled{};
                      });
            // Reached only when the study returned a result in spite of the cancel.
            answered = true;
        } catch (const Cancelled&) {
        }
        EXPECT_FALSE(answered) << study.name;
        // Progress stays a prefix of the uncancelled one: counts only grow.
        double last = 0;
        for (const Json& step : progress) {
            EXPECT_GE(readNumber(step["tested"]), last) << study.name;
            last = readNumber(step["tested"]);
        }
        // Only two questions were let through, so no more than two pieces can have been counted as
        // tested. For studies without progress messages the loop does not run and last stays 0.
        EXPECT_LE(last, 2.0) << study.name;
    }
}

// A year calculation that depends only on its arguments: the shading it
// brings names its year, and its figures name the shading it was handed.
// With refuse set, a year handed no shading fails.
Json fakeYear(const Json& yearProject, const EnergyBalanceOptions& options, bool bringsShading, int refuse) {
    const Json& weather = yearProject["location"]["weather"];
    const int year = weather["year"].get<int>();
    const std::string handed = options.shading != nullptr ? writeJson(*options.shading) : "keine";
    if (year == refuse && options.shading == nullptr) throw FormatError("Jahr " + std::to_string(year) + " ohne Verschattung.");
    // The length of the handed text goes into the yield, so a different shading usually changes
    // the figures too. Year 2001 with none handed gives 5000 + 2001 + 5 = 7006, since "keine" has
    // five letters. Texts of equal length are still told apart by the monthly entry, which holds
    // the text itself.
    const double pv = 5000.0 + year + static_cast<double>(handed.size());
    Json calc = Json::object();
    calc["year1"] = Json{{"totals", {{"pv", pv}, {"feed", 1.0}, {"balance", {{"passed", true}}}}},
                         {"monthly", {{"pv", Json::array({handed})}}}};
    calc["yieldAudit"] = Json{{"usefulKwh", pv - 1.0}, {"passed", true}};
    // The record also keeps what this year was handed, so a chain of shadings passed from year to
    // year can be read from the text.
    if (bringsShading) calc["shading"] = Json{{"from", year}, {"handed", handed}};
    return calc;
}

TEST_F(StudyThreadCounts, YearsSideBySideAreHandedTheShadingOfTheOneByOneRun) {
    struct Case {
        const char* name;
        double mainOffset;
        std::vector<double> offsets;
        bool mainShading;     // the main calculation brought shading
        bool bringsShading;   // the years' calculations do
        int refuse;           // a year that fails when handed no shading
    };
    // In the sixth case the main result has no shading, so 2001 computes it and 2002 receives it
    // when run one by one. A parallel run that starts 2002 early without shading meets a failure
    // that must not come out. In the last case 2002 is the first year at offset 0.0, so it fails
    // in both runs and the sentence must match.
    const Case cases[] = {
        {"every year on the main shading", 0.5, {0.5, 0.5, 0.5, 0.5}, true, true, 0},
        {"another offset computes once", 0.5, {0.0, 0.0, 0.0, 0.0, 0.0}, true, true, 0},
        {"mixed offsets", 0.5, {0.0, 0.5, 0.25, 0.0, 0.25, 0.5}, true, true, 0},
        {"main without shading, years with", 0.5, {0.5, 0.5, 0.0, 0.5}, false, true, 0},
        {"no shading anywhere", 0.5, {0.5, 0.0, 0.5}, false, false, 0},
        {"a failure only a guess would meet", 0.5, {0.5, 0.5, 0.5}, false, true, 2002},
        {"a failure of the first year at its offset", 0.5, {0.5, 0.0, 0.0}, true, true, 2002},
    };
    for (const Case& c : cases) {
        Json project = Json::object();
        project["location"] = Json{{"lat", 52.52}, {"lon", 13.405}, {"weather", {{"irradianceOffsetHours", c.mainOffset}}}};
        Json years = Json::array();
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            // The years count up from 2001, so a refuse value of 2002 means the second entry and 0
            // matches none.
            years.push_back(Json{{"year", 2001 + static_cast<int>(i)},
                                 {"irradianceOffsetHours", c.offsets[i]},
                                 {"fingerprint", "f" + std::to_string(i)}});
        }
        project["location"]["weatherYears"] = Json{{"years", years}};
        project["scenarios"] = Json::array({Json{{"key", "mittel"}}});
        const Json result = c.mainShading ? Json{{"shading", {{"from", "main"}}}} : Json::object();
        const WeatherYearCalculation calculate = [&](const Json& p, const EnergyBalanceOptions& o) {
            return fakeYear(p, o, c.bringsShading, c.refuse);
        };
        // Turns a run into one string, the result or the sentence of its FormatError, so that
        // success and failure go through the same comparison. Other exceptions are not caught and
        // fail the test.
        const auto outcome = [&](const std::function<Json()>& run) {
            try {
                return canonicalJson(run());
            } catch (const FormatError& error) {
                return std::string(error.what());
            }
        };
        // The one-by-one run sets the expected value, so the test holds no figures of its own. The
        // side-by-side run must agree with it at limit 1 as well as at 4.
        const std::string oneByOne = outcome([&] { return analyzeWeatherYears(project, result, calculate); });
        for (const std::size_t limit : {1u, 4u}) {
            setCalculationThreadLimit(limit);
            EXPECT_EQ(outcome([&] { return analyzeWeatherYearsSideBySide(project, result, calculate); }), oneByOne)
                << c.name << ", limit " << limit;
        }
    }
}

}  // namespace
}  // namespace vantero
