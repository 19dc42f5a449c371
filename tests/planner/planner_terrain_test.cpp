// The terrain in the planner: taking over the dialog's answer only while
// the project is unchanged, removing it, the table heights dialog's texts
// and the point helpers the map code shares.
#include <gtest/gtest.h>

#include "geodata/terrain_model.hpp"
#include "layout/geo_fixture.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/planner_map_scene.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "planner/planner_terrain.hpp"

namespace vantero {
namespace {

class PlannerTerrain : public test::PlannerScreenFixture {
protected:
    // Sets the installation type in the project before openWith loads the planner, so the screen
    // opens as a ground system. The one area is 30 by 20 and comes with the table record that a
    // terrain requires; RefusalsChangeNothing later erases that record to provoke the refusal.
    void openGround() {
        controller->project()["system"]["installationType"] = "ground";
        Json planner = test::basePlanner();
        planner["roofs"].push_back(newGroundAreaFromPolygon(test::rectangle(0, 0, 30, 20), "Fläche 1"));
        openWith(planner);
    }
    // Builds the plane from the planner that is open on the screen, so openGround has to run
    // first.
    Json answer() {
        const Json base = parseJson(R"({"origin":[51.0,7.0],"source":"DGM1","sourceDate":"2025-06-01",
            "datum":"DHHN2016","accuracyM":0.2,"horizontalAccuracyM":0.5})");
        return buildTerrainPlane(screen->planner, base, 180.0, 100.0, 5.0);
    }
};

TEST_F(PlannerTerrain, AnswerSwitchesOnTheSceneAndMakesTheLayoutStale) {
    openGround();
    // Set to true so that the false expected below can only come from the adoption.
    screen->planner["layoutReady"] = true;
    // Read before the edit, because adoption compares this number with the controller's current
    // one and refuses if they differ.
    const std::int64_t revision = controller->editRevision();
    const std::size_t steps = undoEntries();
    runPlannerEdit(*screen, [&] { adoptTerrainAnswer(*screen, answer(), revision); });
    // The streamed text is evaluated only when the assertion fails, so view.errors[0] is never
    // read from an empty list.
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    EXPECT_EQ(screen->planner["terrain"]["mode"], Json("plane"));
    EXPECT_EQ(screen->planner["shadingModel"], Json("scene3d"));
    EXPECT_EQ(screen->planner["shadingEnabled"], Json(true));
    EXPECT_EQ(screen->planner["layoutReady"], Json(false));
    // Read from the stored planner, to show that the edit reached the project and not just the
    // screen's copy.
    EXPECT_EQ(storedPlanner()["terrain"]["source"], Json("DGM1"));
    EXPECT_EQ(screen->plannerMessage, kTerrainAdopted);
    // Terrain, shading fields and stale layout together count as one undo step.
    EXPECT_EQ(undoEntries(), steps + 1);

    runPlannerEdit(*screen, [&] { removeTerrain(*screen); });
    EXPECT_FALSE(screen->planner.contains("terrain"));
    EXPECT_FALSE(storedPlanner().contains("terrain"));
    EXPECT_EQ(screen->planner["layoutReady"], Json(false));
}

TEST_F(PlannerTerrain, RefusalsChangeNothing) {
    openGround();
    // The whole record is kept as text, so a change to any field would show in the comparison.
    const std::string before = writeJson(screen->planner);
    const Json terrain = answer();
    const std::int64_t revision = controller->editRevision();
    // Raising the revision after it was read makes the otherwise valid answer stale.
    controller->raiseEditRevision();
    runPlannerEdit(*screen, [&] { adoptTerrainAnswer(*screen, terrain, revision); });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Projekt inzwischen verändert. Gelände erneut öffnen.");
    EXPECT_EQ(writeJson(screen->planner), before);

    Json broken = terrain;
    broken["version"] = 2;
    // The revision is read anew here, so that check passes and the version alone causes the
    // refusal.
    runPlannerEdit(*screen, [&] { adoptTerrainAnswer(*screen, broken, controller->editRevision()); });
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_EQ(view.errors[1], "Geländeformat ungültig.");
    // An area without tables cannot stand on a terrain.
    screen->planner["roofs"][0].erase("table");
    EXPECT_FALSE(allAreasHaveTables(screen->planner));
    // Terrain and revision are both valid now, which leaves the missing table as the only reason
    // to refuse.
    runPlannerEdit(*screen, [&] { adoptTerrainAnswer(*screen, terrain, controller->editRevision()); });
    // Errors accumulate over the three attempts, so the size is asserted before the newest entry
    // is read.
    ASSERT_EQ(view.errors.size(), 3u);
    EXPECT_EQ(view.errors[2], "Gelände benötigt Modultische auf allen Belegungsflächen.");
    EXPECT_FALSE(screen->planner.contains("terrain"));
}

TEST(TableHeightsContent, TwoDecimalsAndDashes) {
    // The second row mixes three unusable values: a null, a missing lowerEdgeElevationM and a
    // number written as a string. Feld B has no result at all.
    Json planner = parseJson(R"({"terrain":{"datum":"DHHN2016"},"roofs":[
        {"name":"Feld A","result":{"tableHeights":[
            {"groundMinM":101.5,"groundMaxM":102.25,"lowerEdgeElevationM":103.05,"clearanceMinM":0.8,"clearanceMaxM":1.55},
            {"groundMinM":null,"groundMaxM":1234.5,"clearanceMinM":"1","clearanceMaxM":0.9}]}},
        {"name":"Feld B"}]})");
    const TableHeightsContent content = tableHeightsContent(planner);
    EXPECT_EQ(content.intro,
              "Alle Höhen in m · DHHN2016. T1 ff. entsprechen dem Flächenplan. Die Bodenfreiheit enthält bereits die "
              "vertikale Unsicherheit und Zusatzanhebung.");
    ASSERT_EQ(content.sections.size(), 2u);
    EXPECT_EQ(content.sections[0].name, "Feld A");
    using Row = std::vector<std::string>;
    ASSERT_EQ(content.sections[0].rows.size(), 2u);
    EXPECT_EQ(content.sections[0].rows[0], (Row{"T1", "101,50–102,25", "103,05", "0,80–1,55"}));
    // Each unusable value becomes one dash, and the range adds its own: "–" + "–" + "1.234,50"
    // gives "––1.234,50". The string "1" is not read as a number, hence "––0,90".
    EXPECT_EQ(content.sections[0].rows[1], (Row{"T2", "––1.234,50", "–", "––0,90"}));
    // An area without a result keeps its section, with no rows.
    EXPECT_TRUE(content.sections[1].rows.empty());
    EXPECT_EQ(content.closing.substr(0, 13), "Abstandsband ");
    // With no areas there is none that lacks a table, so the answer is true.
    EXPECT_TRUE(allAreasHaveTables(Json::object()));
}

TEST(PlannerPointHelpers, LenientAndVertexMean) {
    const LatLng text = pointToMapCoordinate(parseJson(R"(["51.0", 7.5])"));
    // A coordinate given as text is not parsed but becomes 0, while its numeric neighbour is kept.
    EXPECT_EQ(text.lat, 0.0);
    EXPECT_EQ(text.lng, 7.5);
    // A repeated vertex pulls the plain vertex mean towards it.
    const LatLng mean = polygonCentroid(parseJson("[[0,0],[0,4],[4,4],[4,0],[4,0]]"));
    // Latitudes add up to 0+0+4+4+4 = 12 and longitudes to 0+4+4+0+0 = 8, each divided by five
    // points. Without the repeated [4,0] both means would be 2.
    EXPECT_DOUBLE_EQ(mean.lat, 12.0 / 5.0);
    EXPECT_DOUBLE_EQ(mean.lng, 8.0 / 5.0);
    // Two points are enough here: the outline is passed on as given, without a minimum size or an
    // added closing point.
    const std::vector<LatLng> outline = roofPolygonCoordinates(parseJson(R"({"polygon":[[51,7],[51.1,7.2]]})"));
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[1].lng, 7.2);
}

}  // namespace
}  // namespace vantero
