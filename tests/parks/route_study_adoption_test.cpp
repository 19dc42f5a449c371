// Stamp, take-over, preset name and adoption of the route study, on the
// complete park of park_fixtures with a second, dearer station.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/clock.hpp"
#include "parks/route_study.hpp"
#include "parks/route_study_adoption.hpp"
#include "results/analysis_workspace.hpp"
#include "results/planning_stamp.hpp"
#include "support/format_failure.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Builds a park with two stations and a small corridor network, solves the study on them and
// checks what adoptRouteStudy returns, or the sentence it refuses with. Order matters:
// solveRouteStudy puts a stamp of the project into its result, so adoption needs that project
// unedited since the run. Further tests check the stamp over plan and input, filling a study from
// the park, and the name of a preset. The helpers return fresh values, so a case can change its
// project and input without affecting the next.
Json parkProject() {
    Json project = park_fixtures::completePark();
    project["system"]["installationType"] = "ground";
    Json& park = project["groundPark"];
    // Set before the copy below, so s2 inherits it. At 1.0 the 250 kVA of a station count as 250
    // kW, the capacity that parkStudy asks for.
    park["stations"][0]["powerFactor"] = 1.0;
    Json second = park["stations"][0];
    second["id"] = "s2";
    second["name"] = "Station 2";
    // With a cable of its own, s2 shows later that the cable of an unused station is left alone.
    second["mvCableId"] = "mv2";
    park["stations"].push_back(second);
    Json& cables = project["electricalDesign"]["cables"];
    cables.push_back(park_fixtures::parkCable("mv2", 20000.0));
    // The refusals quote the cable name, not its id, so the prefix shows which of the two a
    // sentence took.
    for (Json& cable : cables) cable["name"] = "W-" + cable["id"].get<std::string>();
    // Filled in so that the empty text after adoption proves the review was reopened.
    project["economics"]["priceReview"] = "geprüft";
    return project;
}

Json node(const std::string& id, double x, double y) { return Json::object({{"id", id}, {"x", x}, {"y", y}, {"z", 0.0}}); }

Json edge(const std::string& from, const std::string& to) {
    // The same prices on all corridors, so that only lengths and fixed station costs decide which
    // station wins.
    return Json::object({{"from", from}, {"to", to}, {"acEuroM", 10.0}, {"mvEuroM", 20.0}, {"trenchEuroM", 5.0},
                         {"source", "Genehmigung"}});
}

// Station s1 on J, 30 m off the collection point C, beats s2 on D, 100 m off.
Json parkStudy() {
    // With s1: collector 100·20 + station 5000 + MV 30·20 + AC 40·10 + earthworks 170·5 = 8850.
    // With s2: 100·20 + 9000 + 100·20 + 170·10 + 270·5 = 16050, because the AC route then runs
    // B1–J–C–D.
    Json input = defaultRouteStudy();
    input["confirmed"] = true;
    input["source"] = "Vermessung 2025";
    input["gridNode"] = "G";
    input["collectorNode"] = "C";
    input["nodes"] = Json::array({node("G", 0, 0), node("C", 100, 0), node("J", 100, 30), node("B1", 100, 70),
                                  node("D", 200, 0)});
    input["edges"] = Json::array({edge("G", "C"), edge("C", "J"), edge("J", "B1"), edge("C", "D")});
    // Both stations can carry the 200 kW block, so cost decides and not capacity. More than 250 kW
    // would be refused, since the study compares the capacity with the usable power in the park.
    input["stations"] = Json::array({Json::object({{"id", "s1"}, {"node", "J"}, {"capacityKw", 250.0}, {"fixedEuro", 5000.0}}),
                                     Json::object({{"id", "s2"}, {"node", "D"}, {"capacityKw", 250.0}, {"fixedEuro", 9000.0}})});
    input["blocks"] = Json::array({Json::object({{"id", "g1"}, {"node", "B1"}, {"powerKw", 200.0}})});
    return input;
}

const Json& cable(const Json& project, const std::string& id) {
    // Returns a reference into the project, valid only as long as that project lives. An unknown
    // id throws, so a wrong id ends the test instead of comparing against an empty record.
    for (const Json& entry : project["electricalDesign"]["cables"]) {
        if (entry["id"] == id) return entry;
    }
    throw std::runtime_error("no cable " + id);
}

TEST(RouteStudyAdoption, WritesRoutesStationAndReopensTheReviews) {
    const Json project = parkProject();
    const Json input = parkStudy();
    const Json result = solveRouteStudy(input, &project);
    ASSERT_EQ(result["stations"], Json::array({"s1"}));
    // Adoption returns a changed copy; the comparison below shows that the project passed in stays
    // as it was.
    const Json before = project;
    const Json adopted = adoptRouteStudy(project, input, result);
    EXPECT_EQ(project, before);

    const std::string source = "Vermessung 2025 · Trassenvariante, Auslegung erneut prüfen";
    // Routes run from the device towards the grid: the collector from C to G, the MV cable from J
    // to C, the AC cable from B1 to J. A reversed point list would fail here.
    const std::vector<std::pair<std::string, Json>> routes = {
        {"col", parseJson("[[100.0,0.0,0.0],[0.0,0.0,0.0]]")},
        {"mv1", parseJson("[[100.0,30.0,0.0],[100.0,0.0,0.0]]")},
        {"ac1", parseJson("[[100.0,70.0,0.0],[100.0,30.0,0.0]]")}};
    for (const auto& [id, route] : routes) {
        EXPECT_EQ(cable(adopted, id)["route"], route) << id;
        EXPECT_EQ(cable(adopted, id)["source"], source) << id;
    }
    // s2 lost, so its station record is dropped, but its cable stays in the list with the old
    // route and source.
    EXPECT_EQ(cable(adopted, "mv2")["route"], Json::array());
    EXPECT_EQ(cable(adopted, "mv2")["source"], "Datenblatt");
    EXPECT_EQ(adopted["groundPark"]["blocks"][0]["stationId"], "s1");
    ASSERT_EQ(adopted["groundPark"]["stations"].size(), 1u);
    // The station that stays is carried over whole; only the block's assignment and the cables
    // take values from the study.
    EXPECT_EQ(adopted["groundPark"]["stations"][0], project["groundPark"]["stations"][0]);
    // New routes change lengths and costs, so both earlier reviews are emptied and have to be
    // given again.
    EXPECT_EQ(adopted["groundPark"]["inputReview"], "");
    EXPECT_EQ(adopted["economics"]["priceReview"], "");
}

TEST(RouteStudyAdoption, Refusals) {
    struct Case {
        const char* name;
        // Changes before the run, then changes of project and result after it.
        std::function<void(Json& project, Json& input)> before;
        std::function<void(Json& project, Json& result)> after;
        // The sentence expected from adoptRouteStudy, not from the run before it.
        std::string sentence;
    };
    const auto none = [](Json&, Json&) {};
    // Changes made before the run are part of the stamp, so those cases get past the stamp check
    // and reach the later ones. The two renamed routes alter only the result, which keeps the
    // stamp valid too. Route 0 is the collector, 1 the MV route of s1 and 2 the AC route of g1.
    const std::vector<Case> cases = {
        {"project edited after the run", none, [](Json& p, Json&) { p["system"]["inverterKw"] = 150.0; },
         "Projekt geändert; Trassenstudie erneut berechnen."},
        {"result without stamp", none, [](Json&, Json& r) { r.erase("projectStamp"); },
         "Projekt geändert; Trassenstudie erneut berechnen."},
        {"block not in the park", none, [](Json&, Json& r) { r["routes"][2]["id"] = "g9"; }, "Parkzuordnung fehlt."},
        {"station not in the park", none, [](Json&, Json& r) { r["routes"][1]["id"] = "s9"; }, "Parkzuordnung fehlt."},
        {"cable missing", [](Json& p, Json&) { p["groundPark"]["blocks"][0]["acCableId"] = "ac9"; }, none,
         "Zugeordnete Leitung fehlt."},
        {"no collector cable", [](Json& p, Json&) { p["groundPark"]["collectorCableId"] = ""; }, none,
         "Zugeordnete Leitung fehlt."},
        {"block on the station's node", [](Json&, Json& s) { s["blocks"][0]["node"] = "J"; }, none,
         "Geräte am gleichen Knoten benötigen noch einen belegten lokalen Leitungsweg."},
        {"cable with laying segments",
         [](Json& p, Json&) { p["electricalDesign"]["cables"][0]["segments"] = Json::array({Json::object()}); }, none,
         "Leitung W-ac1: vorhandene Verlegeabschnitte zuerst fachlich auf die neue Trasse abstimmen."},
        {"one cable for two routes", [](Json& p, Json&) { p["groundPark"]["stations"][0]["mvCableId"] = "col"; }, none,
         "Leitung W-col: mehreren Trassen zugeordnet; Leitungszuordnung der Parkelektrik prüfen."},
    };
    for (const Case& c : cases) {
        Json project = parkProject();
        Json input = parkStudy();
        c.before(project, input);
        // Runs outside sentenceOf: a change that made the study itself fail would end the test
        // here, so each case must still be solvable.
        Json result = solveRouteStudy(input, &project);
        c.after(project, result);
        // Taken after the last change, so the comparison below sees only what adoption does: a
        // refusal must not leave a half-written project.
        const Json before = project;
        EXPECT_EQ(sentenceOf([&] { adoptRouteStudy(project, input, result); }), c.sentence) << c.name;
        EXPECT_EQ(project, before) << c.name;
    }
}

TEST(RouteStudyAdoption, StampFollowsPlanAndInputButNotTheAnalysisSection) {
    Json project = parkProject();
    const Json input = parkStudy();
    const std::string stamp = computeRouteStudyStamp(project, input);
    EXPECT_EQ(stamp, computePlanningStamp(project) + canonicalJson(input));
    // The study may be stored in the project it was computed for. If that section counted, saving
    // the study would already make its stamp stale.
    project["analysisWorkspace"] = Json::object({{"version", 1}, {"routing", input}});
    EXPECT_EQ(computeRouteStudyStamp(project, input), stamp);
    Json edited = input;
    // One corridor price going from 5 to 6 is enough to change the stamp, with the plan untouched.
    edited["edges"][0]["trenchEuroM"] = 6.0;
    EXPECT_NE(computeRouteStudyStamp(project, edited), stamp);
    // The reverse case: the original input again, but a plan with a different block.
    project["groundPark"]["blocks"][0]["units"] = 1;
    EXPECT_NE(computeRouteStudyStamp(project, input), stamp);
}

TEST(RouteStudyAdoption, TakeOverFromThePark) {
    Json project = parkProject();
    // A station without a rating is still taken over, with a capacity of 0 kW, while s1 gets 250
    // kVA · 1.0 = 250 kW.
    project["groundPark"]["stations"][1]["ratedKva"] = nullptr;
    Json input = parkStudy();
    const Json taken = routeStudyInputWithPark(input, project["groundPark"]);
    // Compared as text, so key order and number format count as well. Node and fixed cost start
    // blank even for s1, which had J and 5000 in the input: the park knows neither.
    EXPECT_EQ(writeJson(taken["stations"]),
              R"([{"id":"s1","node":"","capacityKw":250.0,"fixedEuro":null},)"
              R"({"id":"s2","node":"","capacityKw":0.0,"fixedEuro":null}])");
    EXPECT_EQ(writeJson(taken["blocks"]), R"([{"id":"g1","node":"","powerKw":200.0}])");
    // With both lists removed on either side, the rest must match: network, prices, source and
    // confirmation survive the take-over.
    input.erase("stations");
    input.erase("blocks");
    Json rest = taken;
    rest.erase("stations");
    rest.erase("blocks");
    EXPECT_EQ(rest, input);
}

TEST(RouteStudyAdoption, PresetNameWithoutLeadingZeros) {
    struct Case {
        int hour, minute, offsetSeconds;
        const char* name;
    };
    // The third case is 23:30 UTC with an offset of one hour, which passes midnight and gives
    // 0:30.
    for (const Case& c : {Case{9, 5, 0, "Trassenvergleich 9:5"}, Case{14, 7, 0, "Trassenvergleich 14:7"},
                          Case{23, 30, 3600, "Trassenvergleich 0:30"}, Case{0, 0, 0, "Trassenvergleich 0:0"}}) {
        // Microseconds at the given time on day 20000 since the epoch. The 64-bit first term
        // matters: the result is about 1.7·10^15, far beyond 32 bits.
        const std::int64_t micros = (std::int64_t{20000} * 86400 + c.hour * 3600 + c.minute * 60) * 1000000;
        const FixedClock clock(micros, c.offsetSeconds);
        // Declared after the clock it refers to, so it is destroyed first and the active clock
        // does not outlive its object.
        const ScopedClock scoped(clock);
        EXPECT_EQ(defaultRouteVariantName(activeClock().nowMicros()), c.name);
    }
}

}  // namespace
}  // namespace vantero
