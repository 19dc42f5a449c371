// The route study engine on small corridor networks whose costs are worked
// out by hand below each case (all lengths whole metres, so the sums are
// exact).
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/energy/planning_job_dispatch.hpp"
#include "parks/route_study.hpp"
#include "results/analysis_workspace.hpp"
#include "results/planning_stamp.hpp"
#include "support/format_failure.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

Json node(const std::string& id, double x, double y, double z = 0.0) {
    return Json::object({{"id", id}, {"x", x}, {"y", y}, {"z", z}});
}

Json edge(const std::string& from, const std::string& to, double ac, double mv, double trench) {
    return Json::object({{"from", from},
                         {"to", to},
                         {"acEuroM", ac},
                         {"mvEuroM", mv},
                         {"trenchEuroM", trench},
                         {"source", "Genehmigung 2025"}});
}

Json station(const std::string& id, const std::string& at, double capacityKw, double fixedEuro) {
    return Json::object({{"id", id}, {"node", at}, {"capacityKw", capacityKw}, {"fixedEuro", fixedEuro}});
}

Json block(const std::string& id, const std::string& at, double powerKw) {
    return Json::object({{"id", id}, {"node", at}, {"powerKw", powerKw}});
}

Json study(Json nodes, Json edges, Json stations, Json blocks) {
    Json input = defaultRouteStudy();
    input["confirmed"] = true;
    input["source"] = "Vermessung 2025";
    input["gridNode"] = "G";
    input["collectorNode"] = "C";
    input["nodes"] = std::move(nodes);
    input["edges"] = std::move(edges);
    input["stations"] = std::move(stations);
    input["blocks"] = std::move(blocks);
    return input;
}

// G —100 m— C; station S on C; J 30 m off C; B1 40 m and B2 30 m off J.
// Both AC routes run over C–J.
Json sharedTrench() {
    return study(Json::array({node("G", 0, 0), node("C", 100, 0), node("J", 100, 30), node("B1", 100, 70),
                              node("B2", 130, 30)}),
                 Json::array({edge("G", "C", 1, 10, 5), edge("C", "J", 2, 50, 7), edge("J", "B1", 1, 50, 1),
                              edge("J", "B2", 1, 50, 1)}),
                 Json::array({station("S", "C", 500, 5000)}),
                 Json::array({block("B1", "B1", 100), block("B2", "B2", 100)}));
}

TEST(RouteStudy, SharedEdgePaysEachCableButItsEarthworksOnce) {
    const Json result = solveRouteStudy(sharedTrench(), nullptr);
    // collector 100·10 + station 5000 + AC B1 (40·1 + 30·2) + AC B2 (30·1 + 30·2)
    // + earthworks of G–C, J–B1, C–J, J–B2 once: 500 + 40 + 210 + 30.
    EXPECT_EQ(result["cost"], 6970.0);
    EXPECT_EQ(result["trenchLength"], 200.0);
    EXPECT_EQ(result["stations"], Json::array({"S"}));
    EXPECT_EQ(result["assignmentsTested"], 1);
    EXPECT_EQ(result["scope"], kRouteStudyScope);
    EXPECT_FALSE(result.contains("projectStamp"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : result.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"cost", "routes", "trenchLength", "stations", "assignmentsTested",
                                               "scope"}));

    const Json& routes = result["routes"];
    ASSERT_EQ(routes.size(), 4u);
    EXPECT_EQ(writeJson(routes[0]),
              R"({"kind":"collector","id":"collector","station":"","reachable":true,"cost":1500.0,"edges":[0],)"
              R"("nodes":["C","G"],"length":100.0,"points":[[100.0,0.0,0.0],[0.0,0.0,0.0]]})");
    // The station on the collection point: an MV route of one point.
    EXPECT_EQ(writeJson(routes[1]),
              R"({"kind":"mv","id":"S","station":"S","reachable":true,"cost":0.0,"edges":[],"nodes":["C"],)"
              R"("length":0.0,"points":[[100.0,0.0,0.0]]})");
    // Search cost with cable plus earthworks: 40·2 + 30·9.
    EXPECT_EQ(writeJson(routes[2]),
              R"({"kind":"ac","id":"B1","station":"S","reachable":true,"cost":350.0,"edges":[2,1],)"
              R"("nodes":["B1","J","C"],"length":70.0,"points":[[100.0,70.0,0.0],[100.0,30.0,0.0],[100.0,0.0,0.0]]})");
    EXPECT_EQ(routes[3]["nodes"], Json::array({"B2", "J", "C"}));
    EXPECT_EQ(routes[3]["cost"], 330.0);
}

TEST(RouteStudy, SameInputSameBytesThroughTheDispatcher) {
    const Json settings = sharedTrench();
    const std::string direct = writeJson(solveRouteStudy(settings, nullptr));
    const Json job = Json::object({{"settings", settings}});
    EXPECT_EQ(writeJson(dispatchPlanningJob("routing", job, [](const Json&) {})), direct);
    EXPECT_EQ(writeJson(runRoutingStudyJob(job)), direct);
    for (const Json& broken : {Json::object({{"settings", "x"}}), Json::object({{"settings", settings}, {"project", 3}})}) {
        EXPECT_EQ(sentenceOf([&] { dispatchPlanningJob("routing", broken, [](const Json&) {}); }),
                  kPlanningJobInputInvalid);
    }
}

// S reaches X for 30 first, then for 3 over Z, and Y for 3 in between: the
// tie of X and Y goes to X, which got a tentative cost first. Both then
// reach E for 6; the route keeps the first one found.
Json tieNetwork(bool swapFirstEdges) {
    Json edges = Json::array({edge("S", "X", 10, 0, 0), edge("S", "Y", 0.75, 0, 0), edge("S", "Z", 1, 0, 0),
                              edge("Z", "X", 1, 0, 0), edge("X", "E", 0.75, 0, 0), edge("Y", "E", 1, 0, 0),
                              edge("E", "G", 1, 1, 0)});
    if (swapFirstEdges) std::swap(edges[0], edges[1]);
    return study(Json::array({node("S", 0, 0), node("X", 3, 0), node("Y", 0, 4), node("Z", 1, 0), node("E", 3, 4),
                              node("G", 3, 5)}),
                 std::move(edges), Json::array({station("ST", "E", 100, 0)}), Json::array({block("B", "S", 10)}));
}

TEST(RouteStudy, RouteTiesFollowTheFirstTentativeCost) {
    Json input = tieNetwork(false);
    input["collectorNode"] = "E";
    Json result = solveRouteStudy(input, nullptr);
    EXPECT_EQ(result["routes"][2]["nodes"], Json::array({"S", "Z", "X", "E"}));
    EXPECT_EQ(result["routes"][2]["edges"], Json::array({2, 3, 4}));
    EXPECT_EQ(result["routes"][2]["cost"], 6.0);
    // Y gets its first cost before X now: the tie goes to Y.
    input = tieNetwork(true);
    input["collectorNode"] = "E";
    result = solveRouteStudy(input, nullptr);
    EXPECT_EQ(result["routes"][2]["nodes"], Json::array({"S", "Y", "E"}));
}

// Two equal stations on the collection point: every assignment costs the
// same and the first in search order wins.
TEST(RouteStudy, EqualCostKeepsTheFirstAssignment) {
    const Json input =
        study(Json::array({node("G", 0, 0), node("C", 10, 0), node("B1", 10, 10), node("B2", 10, -10)}),
              Json::array({edge("G", "C", 1, 1, 1), edge("C", "B1", 1, 1, 1), edge("C", "B2", 1, 1, 1)}),
              Json::array({station("A", "C", 100, 1000), station("B", "C", 100, 1000)}),
              Json::array({block("B1", "B1", 60), block("B2", "B2", 60)}));
    const Json result = solveRouteStudy(input, nullptr);
    // 100 kW each: two blocks never share a station.
    EXPECT_EQ(result["assignmentsTested"], 2);
    EXPECT_EQ(result["stations"], Json::array({"A", "B"}));
    EXPECT_EQ(result["routes"][3]["station"], "A");
    EXPECT_EQ(result["routes"][4]["station"], "B");
}

TEST(RouteStudy, CapacityAllowsTheTolerance) {
    Json input = sharedTrench();
    input["stations"][0]["capacityKw"] = 10.0;
    input["blocks"][0]["powerKw"] = 5.0;
    input["blocks"][1]["powerKw"] = 5.000000005;
    EXPECT_EQ(solveRouteStudy(input, nullptr)["assignmentsTested"], 1);
    input["blocks"][1]["powerKw"] = 5.00000002;
    EXPECT_EQ(sentenceOf([&] { solveRouteStudy(input, nullptr); }),
              "Keine verbundene Stationszuordnung innerhalb der Leistungsgrenzen.");
}

TEST(RouteStudy, UnreachableAndUnusedStations) {
    Json input = sharedTrench();
    // Far on its own: no MV route, never used.
    input["nodes"].push_back(node("F", 500, 500));
    input["stations"].insert(input["stations"].begin(), station("F", "F", 500, 0));
    // A dear second station on J that the cheapest assignment leaves out.
    input["stations"].push_back(station("D", "J", 500, 90000));
    const Json result = solveRouteStudy(input, nullptr);
    EXPECT_EQ(result["stations"], Json::array({"S"}));
    EXPECT_EQ(result["assignmentsTested"], 4);
    for (const Json& route : result["routes"]) EXPECT_NE(route["station"], "D");
    EXPECT_EQ(result["cost"], 6970.0);
    // Only the far station left: no block can reach it.
    input["stations"] = Json::array({station("F", "F", 500, 0)});
    EXPECT_EQ(sentenceOf([&] { solveRouteStudy(input, nullptr); }),
              "Keine verbundene Stationszuordnung innerhalb der Leistungsgrenzen.");
}

TEST(RouteStudy, RefusalsOfTheNetwork) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"unconfirmed", [](Json& s) { s["confirmed"] = false; },
         "Zulässige Korridore, Standortflächen, Bezugssystem und Kosten bestätigen."},
        {"corridor twice", [](Json& s) { s["edges"].push_back(edge("C", "G", 1, 1, 1)); }, "Korridor doppelt."},
        {"no length",
         [](Json& s) {
             s["nodes"].push_back(node("C2", 100, 0));
             s["edges"].push_back(edge("C", "C2", 1, 1, 1));
         },
         "Korridor ohne Länge."},
        {"collector cut off", [](Json& s) { s["edges"].erase(0); }, "Sammelpunkt erreicht den Netzanschluss nicht."},
        {"block cut off", [](Json& s) { s["edges"].erase(3); },
         "Keine verbundene Stationszuordnung innerhalb der Leistungsgrenzen."},
    };
    for (const Case& c : cases) {
        Json input = sharedTrench();
        c.change(input);
        EXPECT_EQ(sentenceOf([&] { solveRouteStudy(input, nullptr); }), c.sentence) << c.name;
    }
}

// G and C, eight stations and eight blocks all one edge off C. Six blocks
// of 10 kW fit stations 0–4, the 1 kW block all eight, the 1000 kW block
// stations 0–3: 5^6 · 8 · 4 = 500,000 complete assignments.
Json fullSearchSpace() {
    Json nodes = Json::array({node("G", 0, 0), node("C", 0, 10)});
    Json edges = Json::array({edge("G", "C", 1, 1, 1)});
    Json stations = Json::array();
    Json blocks = Json::array();
    for (int i = 0; i < 8; ++i) {
        const std::string s = "S" + std::to_string(i);
        const std::string b = "B" + std::to_string(i);
        nodes.push_back(node(s, 10 + i, 10));
        nodes.push_back(node(b, -10 - i, 10));
        edges.push_back(edge(s, "C", 1, 1, 1));
        edges.push_back(edge(b, "C", 1, 1, 1));
        stations.push_back(station(s, s, i < 4 ? 10000.0 : i == 4 ? 61.0 : 1.0, 100.0 * i));
        blocks.push_back(block(b, b, i < 6 ? 10.0 : i == 6 ? 1.0 : 1000.0));
    }
    return study(std::move(nodes), std::move(edges), std::move(stations), std::move(blocks));
}

TEST(RouteStudy, ExactlyTheLimitOfAssignmentsAndOneMore) {
    Json input = fullSearchSpace();
    long checks = 0;
    const Json result = solveRouteStudy(input, nullptr, [&] { ++checks; });
    EXPECT_EQ(result["assignmentsTested"], 500000);
    EXPECT_EQ(checks, 500000);
    // Station 5 now takes a 10 kW block too: the 500,001st assignment stops the search.
    input["stations"][5]["capacityKw"] = 10.0;
    EXPECT_EQ(sentenceOf([&] { solveRouteStudy(input, nullptr); }), kRouteSearchSpaceTooLarge);
}

TEST(RouteStudy, ACancelledJobStopsBetweenAssignments) {
    long checks = 0;
    struct Cancelled {};
    EXPECT_THROW(solveRouteStudy(fullSearchSpace(), nullptr,
                                 [&] {
                                     if (++checks == 1000) throw Cancelled{};
                                 }),
                 Cancelled);
    EXPECT_EQ(checks, 1000);
}

// A park of park_fixtures::completePark on a ground site: one group g1 of
// 200 kW, one station s1 of 250 kVA at cos φ 1.
Json parkProject() {
    Json project = park_fixtures::completePark();
    project["system"]["installationType"] = "ground";
    project["groundPark"]["stations"][0]["powerFactor"] = 1.0;
    return project;
}

Json parkStudy() {
    Json input = sharedTrench();
    input["stations"] = Json::array({station("s1", "C", 250, 5000)});
    input["blocks"] = Json::array({block("g1", "B1", 200)});
    return input;
}

TEST(RouteStudy, ChecksAgainstTheParkOfTheProject) {
    struct Case {
        const char* name;
        std::function<void(Json& project, Json& input)> change;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"rooftop", [](Json& p, Json&) { p["system"]["installationType"] = "roof"; },
         "Studie benötigt zugeordnete Freiflächen-Parkelektrik."},
        {"park off", [](Json& p, Json&) { p["groundPark"]["enabled"] = false; },
         "Studie benötigt zugeordnete Freiflächen-Parkelektrik."},
        {"other block", [](Json&, Json& s) { s["blocks"][0]["id"] = "g9"; },
         "Block g9: Leistung und Kennung aus der aktuellen Parkelektrik verwenden."},
        {"power off by more than 0.001", [](Json&, Json& s) { s["blocks"][0]["powerKw"] = 200.0011; },
         "Block g1: Leistung und Kennung aus der aktuellen Parkelektrik verwenden."},
        {"park block left out",
         [](Json& p, Json&) {
             Json second = p["groundPark"]["blocks"][0];
             second["id"] = "g2";
             p["groundPark"]["blocks"].push_back(second);
         },
         "Alle Parkblöcke berücksichtigen."},
        {"station over its power", [](Json&, Json& s) { s["stations"][0]["capacityKw"] = 250.0011; },
         "Station s1: nutzbare Leistung aus der Parkelektrik beachten."},
        {"unknown station", [](Json&, Json& s) { s["stations"][0]["id"] = "s7"; },
         "Station s7: nutzbare Leistung aus der Parkelektrik beachten."},
        {"within the tolerances",
         [](Json&, Json& s) {
             s["blocks"][0]["powerKw"] = 200.0009;
             s["stations"][0]["capacityKw"] = 250.0009;
         },
         ""},
    };
    for (const Case& c : cases) {
        Json project = parkProject();
        Json input = parkStudy();
        c.change(project, input);
        EXPECT_EQ(sentenceOf([&] { solveRouteStudy(input, &project); }), c.sentence) << c.name;
    }
    const Json project = parkProject();
    const Json result = solveRouteStudy(parkStudy(), &project);
    EXPECT_EQ(result["projectStamp"], computePlanningStamp(project));
    EXPECT_EQ(std::prev(result.end()).key(), "projectStamp");
}

}  // namespace
}  // namespace vantero
