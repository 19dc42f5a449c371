/*
 * Runs recomputePlannerLayout over whole planner documents and checks the JSON that comes back, or
 * the exact German text of the refusal that messageOf captures. The tests begin with a base
 * planner, append roofs, obstacles or terrain, and recompute. Where the expected value depends on
 * how many modules a roof can hold, an unlimited run comes first and serves as the reference for
 * the limited one. Two small predicates, for manual layouts and stored mounting keys, are checked
 * at the end without a layout run.
 */
#include <gtest/gtest.h>

#include "layout/layout_stamp.hpp"
#include "layout/planner_layout.hpp"
#include "layout/power_limit.hpp"
#include "layout/stored_mounting_keys.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// Compared as a whole string, so a change in wording or punctuation in the library fails the test.
constexpr const char* kOverLimit =
    "Manuelle Belegung überschreitet die Leistungsgrenze. Module gezielt ausschließen oder manuelle Korrekturen "
    "verwerfen.";

// The roof must already carry a result, so pass the output of a recompute, not its input. The
// index is the position in the roof list, not an id.
int countOf(const Json& planner, std::size_t i) { return planner["roofs"][i]["result"]["count"].get<int>(); }

// A terrain record that covers east −50…150 m, north −50…150 m around kOrigin.
Json coveringTerrain() {
    // Heights rise by 1 m per inner step and 0.5 m per outer step. The ground therefore slopes
    // along both axes, and a table standing on it gets different lowest and highest ground values.
    Json terrain = parseJson(R"({"version": 1, "mode": "grid", "source": "Vermessung", "sourceDate": "2024-01-01",
        "datum": "DHHN2016", "review": "", "accuracyM": 0.1, "horizontalAccuracyM": 0.5,
        "east": [-50.0, 50.0, 150.0], "north": [-50.0, 50.0, 150.0],
        "heights": [[100.0, 101.0, 102.0], [100.5, 101.5, 102.5], [101.0, 102.0, 103.0]]})");
    // Set apart from the literal because the raw string cannot take the values of kOrigin.
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    return terrain;
}

}  // namespace

TEST(PlannerLayout, EmptyPlannerEndsReady) {
    const Json planner = recomputePlannerLayout(basePlanner());
    EXPECT_EQ(planner["layoutReady"], true);
    EXPECT_TRUE(planner["roofs"].empty());
}

// The last two numbers of southRoof shift the outline east and north: b starts 30 m east, c 30 m
// north, d both. That keeps the four roofs apart, as overlapping ones would be refused.
TEST(PlannerLayout, LaysOutEveryRoofAndRepeatsItself) {
    Json planner = basePlanner(3);
    planner["roofs"].push_back(southRoof("a", 10, 6));
    planner["roofs"].push_back(southRoof("b", 12, 12, "flat", 15, 30, 0));
    planner["roofs"].push_back(southRoof("c", 12, 8, "eastWest", 10, 0, 30));
    planner["roofs"].push_back(withTable(southRoof("d", 25, 15, "ground", 20, 30, 30), 3, 2));
    const Json first = recomputePlannerLayout(planner);
    EXPECT_EQ(first["layoutReady"], true);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_GT(countOf(first, i), 0) << i;
    // The second run gets the output of the first, results included. Equal text shows that old
    // results do not influence the new ones.
    EXPECT_EQ(writeJson(recomputePlannerLayout(first)), writeJson(first));
    // The caller's planner is untouched.
    EXPECT_FALSE(planner["roofs"][0].contains("result"));
    EXPECT_EQ(planner["layoutReady"], false);
}

// The cases are copies of one valid planner with one fault added, so the message can come from
// that fault alone.
TEST(PlannerLayout, RefusalsStopTheRun) {
    Json planner = basePlanner();
    planner["roofs"].push_back(southRoof("a", 10, 6));
    Json crossed = planner;
    // The edge from (30, 0) to (20, 10) meets the closing edge from (32, 8) to (20, 0) at (26, 4).
    crossed["roofs"].push_back(roofRecord("b", geoPolygon({{20, 0}, {30, 0}, {20, 10}, {32, 8}})));
    EXPECT_EQ(messageOf([&] { recomputePlannerLayout(crossed); }),
              "Kanten dürfen sich nicht kreuzen.");
    Json overlapping = planner;
    // Shifted 5 m east, b covers 5 to 15 m and shares a strip of 5 × 6 m with a.
    overlapping["roofs"].push_back(southRoof("b", 10, 6, "pitched", 30, 5, 0));
    EXPECT_NE(messageOf([&] { recomputePlannerLayout(overlapping); }).find("überlappen"), std::string::npos);

    // Roof a has no module table, which is what the terrain run refuses here.
    Json terrain = planner;
    terrain["shadingModel"] = "scene3d";
    terrain["terrain"] = coveringTerrain();
    EXPECT_EQ(messageOf([&] { recomputePlannerLayout(terrain); }),
              "Gelände benötigt Modultische auf allen Belegungsflächen.");
}

TEST(PlannerLayout, TerrainHeightsOfTables) {
    Json planner = basePlanner();
    planner["shadingModel"] = "scene3d";
    planner["terrain"] = coveringTerrain();
    planner["roofs"].push_back(withTable(southRoof("g", 40, 30, "ground", 20), 3, 2));
    const Json laid = recomputePlannerLayout(planner);
    const Json& result = laid["roofs"][0]["result"];
    ASSERT_GT(result["tableCount"].get<int>(), 0);
    ASSERT_EQ(result["tableHeights"].size(), result["tableLatlngs"].size());
    const Json& first = result["tableHeights"][0];
    EXPECT_NEAR(first["clearanceMinM"].get<double>(), 0.25, 1e-12);  // 0.15 lower edge + 0.1 accuracy
    // Strictly greater because the grid slopes; a flat terrain would give equal values.
    EXPECT_GT(first["groundMaxM"].get<double>(), first["groundMinM"].get<double>());

    // A raised obstacle off the grid stops the run after the layout.
    Json off = planner;
    // The obstacle lies 200 m east, beyond the grid's end at 150 m.
    off["obstacles"].push_back(Json{{"polygon", rectangle(200, 0, 201, 1)}, {"heightM", 2.0}});
    EXPECT_EQ(messageOf([&] { recomputePlannerLayout(off); }),
              "Fläche liegt außerhalb des Höhenrasters. Gelände erweitern.");
    // With height 0 the same obstacle needs no ground height, so being off the grid no longer
    // matters. An empty message means that nothing was thrown.
    off["obstacles"][0]["heightM"] = 0.0;
    EXPECT_EQ(messageOf([&] { recomputePlannerLayout(off); }), "");
}

TEST(PowerLimit, SharesByLargestRemainderInWholeUnits) {
    Json planner = basePlanner(2, "portrait");
    planner["spec"]["wp"] = 400;
    planner["roofs"].push_back(southRoof("a", 12, 8, "pitched", 0));
    planner["roofs"].push_back(southRoof("b", 12, 8, "pitched", 0, 20, 0));
    const Json free = recomputePlannerLayout(planner);
    const int a = countOf(free, 0);
    const int b = countOf(free, 1);
    // The split below relies on equal capacities: 25 modules over two equal roofs give 12.5 each.
    ASSERT_EQ(a, b);

    planner["maxKwp"] = 10.0;  // 25 modules of 400 Wp
    Json limited = recomputePlannerLayout(planner);
    EXPECT_EQ(countOf(limited, 0), 13);  // shares 12.5 each; the first in list order gets the extra one
    EXPECT_EQ(countOf(limited, 1), 12);
    // 13 modules of 0.4 kWp make 5.2 kWp.
    EXPECT_NEAR(limited["roofs"][0]["result"]["kwp"].get<double>(), 5.2, 1e-12);
    // Trimming to the limit shortens the result without turning the roof into a manually laid out
    // one.
    EXPECT_FALSE(limited["roofs"][0].contains("manualLayout"));
    // The kept modules are the first of the automatic layout.
    const Json& kept = limited["roofs"][0]["result"]["plane"]["modules"];
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], free["roofs"][0]["result"]["plane"]["modules"][i]);

    planner["maxKwp"] = 100.0;
    // Compares the roofs alone, as the two planners differ in maxKwp.
    EXPECT_EQ(writeJson(recomputePlannerLayout(planner)["roofs"]), writeJson(free["roofs"]));
}

TEST(PowerLimit, EastWestPairsAndManualRoofs) {
    // Two east-west roofs of 10 modules each and 11 allowed: 6 and 4.
    Json planner = basePlanner(2, "portrait");
    // At 1000 Wp one module is 1 kWp, so maxKwp reads directly as a module count.
    planner["spec"]["wp"] = 1000;
    planner["roofs"].push_back(southRoof("a", 4.5, 6.5, "eastWest", 10));
    planner["roofs"].push_back(southRoof("b", 4.5, 6.5, "eastWest", 10, 20, 0));
    const Json free = recomputePlannerLayout(planner);
    ASSERT_EQ(countOf(free, 0), 10) << writeJson(free["roofs"][0]["result"]["plane"]);
    ASSERT_EQ(countOf(free, 1), 10);
    // Shares are counted in whole pairs: 11 modules allow 5 pairs, 2.5 per roof. The first roof
    // gets 3 pairs and the second 2, and the eleventh module stays unused.
    planner["maxKwp"] = 11.0;
    const Json limited = recomputePlannerLayout(planner);
    EXPECT_EQ(countOf(limited, 0), 6);
    EXPECT_EQ(countOf(limited, 1), 4);

    // A manual roof of 10 modules: 9 allowed fails, 10 leaves the other roof empty.
    Json manual = free;
    Json& roof = manual["roofs"][0];
    // The stamp is first a placeholder; the next line replaces it with the one computed from this
    // roof and planner. maxKwp is changed after that, and the run with 10 still keeps the manual
    // modules.
    roof["manualLayout"] = Json{{"stamp", "0"}, {"orientation", "portrait"}, {"modules", roof["result"]["plane"]["modules"]}};
    roof["manualLayout"]["stamp"] = computeLayoutStamp(roof, manual);
    manual["maxKwp"] = 9.0;
    // Manual modules are not trimmed: 10 kWp against a limit of 9 is refused.
    EXPECT_EQ(messageOf([&] { recomputePlannerLayout(manual); }), kOverLimit);
    manual["maxKwp"] = 10.0;
    const Json rest = recomputePlannerLayout(manual);
    EXPECT_EQ(countOf(rest, 0), 10);
    EXPECT_EQ(countOf(rest, 1), 0);
    // A roof left without modules still gets a filled result, with an orientation and its map
    // area.
    EXPECT_EQ(rest["roofs"][1]["result"]["orientation"], "portrait");
    EXPECT_GT(rest["roofs"][1]["result"]["areaMap"].get<double>(), 0.0);
}

// Expects the project, not the planner. A project without a planner reads false, and the mere
// presence of the key counts, even with an empty object as its value.
TEST(PlannerLayout, HasManualLayout) {
    EXPECT_FALSE(hasManualLayout(Json::object()));
    Json project{{"planner", basePlanner()}};
    EXPECT_FALSE(hasManualLayout(project));
    project["planner"]["roofs"].push_back(southRoof("a", 10, 6));
    EXPECT_FALSE(hasManualLayout(project));
    project["planner"]["roofs"][0]["manualLayout"] = Json::object();
    EXPECT_TRUE(hasManualLayout(project));
}

TEST(PlannerLayout, StoredMountingKeys) {
    for (const char* key : {"tilt", "azimuth", "tiltSource", "azimuthSource", "tiltConfirmed", "azimuthConfirmed",
                            "rowGap", "pairAzimuth", "eaveEdge", "ridgeEdge"}) {
        EXPECT_TRUE(isStoredMountingKey(key)) << key;
    }
    // Matching is exact and case-sensitive, and the mounting kind and the table are not among the
    // stored keys.
    EXPECT_FALSE(isStoredMountingKey("mounting"));
    EXPECT_FALSE(isStoredMountingKey("table"));
    EXPECT_FALSE(isStoredMountingKey("Tilt"));
}
