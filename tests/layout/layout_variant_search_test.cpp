/*
 * Runs searchTableLayoutVariants on small studies and checks its answer, its progress messages and
 * its refusals. searchInput joins project, reference data and planner into one JSON object, which
 * a test then alters for its own case. Steps stores what the search reports through the progress
 * callback, and goalsOf reduces an answer to its goal names. A refusal has to come before the
 * first progress message, while a running search reports at the start and end of a compared
 * variant and can be stopped by an exception from its third argument.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/energy/price_status.hpp"
#include "engine/energy/study_fixture.hpp"
#include "engine/energy/planning_job_dispatch.hpp"
#include "layout/layout_variant_search.hpp"
#include "parks/ground_site.hpp"
#include "support/park_fixtures.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// The 0.3 m margin leaves 5.9 by 7.4 m of this 6.5 by 8 m roof. Five upright modules take 5 *
// 1.134 + 4 * 0.02 = 5.75 m and four rows take 4 * 1.762 + 3 * 0.02 = 7.108 m, hence the 20
// modules expected by the tests below. Another roof size changes those counts and the costs
// derived from them.
Json searchPlanner() {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 6.5, 8, "pitched", 30));
    return planner;
}

Json searchInput() {
    Json input = Json::object();
    input["project"] = exampleStudyProject();
    input["data"] = *studyReferenceData();
    input["planner"] = searchPlanner();
    return input;
}

struct Steps {
    std::vector<Json> seen;
    // The callback captures this object's address, so the Steps must stay in place and outlive the
    // search it is passed to.
    PlanningProgress channel() {
        return [this](const Json& step) { seen.push_back(step); };
    }
};

// Keeps the order of the choices, so comparing against a list checks their sequence as well as
// their names.
std::vector<std::string> goalsOf(const Json& answer) {
    std::vector<std::string> goals;
    for (const Json& choice : answer["choices"]) goals.push_back(choice["goal"].get<std::string>());
    return goals;
}

}  // namespace

TEST(LayoutVariantSearch, RefusalsBeforeAnyCalculation) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string sentenceStart;
    };
    const Case cases[] = {
        {"tracker on a roof",
         [](Json& in) { in["project"]["planner"] = Json{{"roofs", Json::array({Json{{"tracker", Json{{"enabled", true}}}}})}}; },
         kLayoutSearchBindings},
        {"ground tables on a roof project", [](Json& in) { in["groundTables"] = Json{{"roofIndex", 0}}; },
         kTableVariantsNeedGround},
        {"costs without confirmed prices",
         [](Json& in) {
             in["withCosts"] = true;
             in["project"]["economics"]["priceReview"] = "";
         },
         kLayoutSearchPrices},
        {"fixed cost out of range",
         [](Json& in) {
             // The module cost is filled in so that the fixed cost is the value left to refuse.
             // The case after this one gives a fixed cost alone: half a pair is refused, although
             // a search with neither cost runs.
             in["fixedCost"] = -1;
             in["moduleCost"] = 300;
         },
         "Feste PV-Kosten: "},
        {"module cost missing", [](Json& in) { in["fixedCost"] = 1000; }, "Installierte Kosten je Modul: "},
        {"no AC power",
         [](Json& in) { in["project"]["system"]["inverterKw"] = 0; },
         kLayoutSearchNoAcPower},
        {"fixed specific yield",
         [](Json& in) { in["project"]["system"]["specificYieldOverride"] = 950; },
         "Die feste Ertragsvorgabe unter Anlage & Verbrauch deaktivieren."},
        {"five inverters",
         [](Json& in) {
             // The unit count is tested together with a selected inverter. Five units are refused
             // here, while the cost test below runs with two.
             in["inverter"] = Json{{"id", "wr"}, {"electrical", Json{{"acKw", 5}}}};
             in["inverterUnits"] = 5;
         },
         "Wechselrichteranzahl: "},
        {"storage of another inverter",
         [](Json& in) {
             in["inverter"] = Json{{"id", "wr"}, {"electrical", Json{{"acKw", 5}}}};
             // The storage names inverter "other" while "wr" is selected; the differing ids cause
             // the refusal.
             in["project"]["batterySelection"] = Json{{"inverterId", "other"}};
         },
         "Die bestehende Speicherauswahl gehört zu einem anderen Wechselrichter."},
    };
    for (const Case& c : cases) {
        Json input = searchInput();
        c.change(input);
        Steps steps;
        const std::string sentence = messageOf([&] { searchTableLayoutVariants(input, steps.channel()); });
        // rfind with position 0 matches at the very start or not at all, so a result of 0 means
        // the sentence begins with the expected text. Whatever follows that text stays unchecked.
        EXPECT_EQ(sentence.rfind(c.sentenceStart, 0), 0u) << c.name << ": " << sentence;
        // An empty list shows that the input was checked before the first candidate was started.
        EXPECT_TRUE(steps.seen.empty()) << c.name;
    }
}

TEST(LayoutVariantSearch, GeneralSearchWithoutCosts) {
    const Json input = searchInput();
    Steps steps;
    const Json answer = searchTableLayoutVariants(input, steps.channel());
    const std::size_t tested = answer["tested"].get<std::size_t>();
    EXPECT_GT(tested, 3u);
    EXPECT_EQ(answer["hasCosts"], false);
    EXPECT_EQ(answer["flatRoof"], false);
    EXPECT_EQ(answer["groundTables"], false);
    EXPECT_EQ(answer["electricalChecked"], false);
    EXPECT_EQ(answer["baseline"]["count"], 20);
    EXPECT_EQ(answer["baseline"]["electricalStatus"], "offen");
    EXPECT_EQ(answer["baseline"]["electricalReason"], "Modul und Wechselrichter für die Stringprüfung auswählen.");
    // Without cost input these values are null and not 0, so a missing amount cannot be mistaken
    // for a free plant.
    EXPECT_TRUE(answer["baseline"]["cost"].is_null());
    EXPECT_TRUE(answer["baseline"]["npv"].is_null());
    EXPECT_FALSE(answer["baseline"].contains("roof"));
    EXPECT_GT(answer["baseline"]["pv"].get<double>(), 0.0);
    EXPECT_EQ(goalsOf(answer),
              (std::vector<std::string>{"Maximale Leistung", "Maximaler Jahresertrag", "Weniger Montagereihen"}));
    // Lying modules would fit 3 across and 6 up, 18 in all, so turning them does not beat the 20
    // upright ones.
    EXPECT_EQ(answer["choices"][0]["count"], 20);

    // This equality needs a search in which no candidate is left out: a skipped one sends its
    // start message without raising tested.
    ASSERT_EQ(steps.seen.size(), 2 * tested);
    for (std::size_t i = 0; i < tested; ++i) {
        // The number in a message is the count of variants finished so far. The first variant
        // therefore sends 0 before its calculation and 1 after it.
        EXPECT_EQ(steps.seen[2 * i], (Json{{"tested", i}, {"stage", "Belegung und Ertrag prüfen"}}));
        EXPECT_EQ(steps.seen[2 * i + 1], (Json{{"tested", i + 1}, {"stage", "Varianten geprüft"}}));
    }
}

TEST(LayoutVariantSearch, CostsAndStringRefusals) {
    Json input = searchInput();
    input["withCosts"] = true;
    input["fixedCost"] = 2000;
    input["moduleCost"] = 400.0;
    // A module without electrical data: the design refuses, and its sentence
    // becomes the reason of every variant.
    input["module"] = Json{{"id", "m"}};
    input["inverter"] = Json{{"id", "wr"}, {"electrical", Json{{"acKw", 5}}}};
    input["inverterUnits"] = 2;
    const Json answer = searchTableLayoutVariants(input, nullptr);
    EXPECT_EQ(answer["hasCosts"], true);
    // With costs given, the net present value goal stands where the annual yield goal stood in the
    // search without costs.
    EXPECT_EQ(goalsOf(answer),
              (std::vector<std::string>{"Maximale Leistung", "Bester Kapitalwert", "Weniger Montagereihen"}));
    const Json& baseline = answer["baseline"];
    // 2000 fixed plus 20 * 400 gives 10000. At 20 * 0.49 = 9.8 kWp this is about 1020 per kWp, the
    // lower bound used for specificCost below.
    EXPECT_EQ(baseline["cost"], 2000 + 20 * 400.0);
    EXPECT_TRUE(baseline["npv"].is_number());
    // The whole investment per kWp: the storage of the example counts too.
    EXPECT_GE(baseline["specificCost"].get<double>(), readNumber(baseline["cost"]) / baseline["kwp"].get<double>());
    EXPECT_EQ(baseline["electricalStatus"], "offen");
    EXPECT_FALSE(baseline["electricalReason"].get<std::string>().empty());
    // The selected units set the AC power: 2 * 5 kW = 10 kW.
    EXPECT_EQ(baseline["inverterKw"], 10.0);
}

TEST(LayoutVariantSearch, CancelledBetweenVariants) {
    int checks = 0;
    // The type has no base class, so a handler for std::exception inside the search could not
    // swallow it.
    struct Cancelled {};
    EXPECT_THROW(searchTableLayoutVariants(searchInput(), nullptr,
                                           [&] {
                                               if (++checks == 3) throw Cancelled{};
                                           }),
                 Cancelled);
    // The count stays at 3 because the exception ends the search at once, with no further check.
    EXPECT_EQ(checks, 3);
}

TEST(LayoutVariantSearch, RunsAsThePlanningStudyRoofAlternatives) {
    Json input = searchInput();
    // Zero AC power is refused before any calculation, so the shared sentence proves cheaply that
    // the job name leads to the same search.
    input["project"]["system"]["inverterKw"] = 0;
    EXPECT_EQ(messageOf([&] { dispatchPlanningJob("roof-alternatives", input, nullptr); }), kLayoutSearchNoAcPower);
}

// A variant above the plant limit of one surface (1000 kWp) is left out
// alone; the smaller variants of the same search are still compared.
TEST(LayoutVariantSearch, OversizedVariantIsLeftOutAlone) {
    Json input = searchInput();
    input["project"]["system"]["installationType"] = "ground";
    Json planner = basePlanner(2, "portrait");
    // At 2 kWp a module the limit of 1000 kWp is reached with 500 modules. With tables of 4 by 2,
    // 62 tables (992 kWp) stay below it and 63 (1008 kWp) exceed it.
    planner["spec"]["wp"] = 2000;
    // The current row gap of 10 m is wider than both candidates of 2 and 8 m, which keeps the
    // baseline itself small enough to be compared.
    planner["roofs"].push_back(withTable(southRoof("g", 40, 60, "ground", 20), 4, 2, 0.5, 10.0));
    input["planner"] = planner;
    Json& project = input["project"];
    project["planner"] = planner;
    project["groundSite"] = defaultGroundSiteEvidence();
    park_fixtures::reviewGroundSiteEvidence(project);
    input["groundTables"] = Json{{"roofIndex", 0},          {"mounting", "ground"}, {"tilts", Json::array({20})},
                                 {"rows", Json::array({2})}, {"rowGaps", Json::array({2.0, 8.0})},
                                 {"columns", 4},            {"tableGap", 0.5}};
    Steps steps;
    const Json answer = searchTableLayoutVariants(input, steps.channel());
    std::size_t started = 0;
    // Counts start messages alone. A left-out candidate has sent one but is missing from tested,
    // so the difference reveals it.
    for (const Json& step : steps.seen) started += step["stage"] == "Belegung und Ertrag prüfen" ? 1 : 0;
    const std::size_t tested = answer["tested"].get<std::size_t>();
    EXPECT_GT(started, tested) << "no candidate was left out";
    EXPECT_GE(tested, 2u);
    EXPECT_LE(answer["baseline"]["kwp"].get<double>(), 1000.0);
    for (const Json& choice : answer["choices"]) EXPECT_LE(choice["kwp"].get<double>(), 1000.0);
}
