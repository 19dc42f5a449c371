/*
 * Covers the way from a selected 3D building to roofs of the planner: roofFacePreselection and
 * RoofFaceSelection decide which faces fit, the chooser returns indices, and
 * adoptBuildingRoofFaces adds those faces with their openings. Heights are kept relative to
 * heightDatumM, which drops to a lower building's reference while older base heights rise by the
 * same amount. chooseRoofFacesFromBuilding opens the dialog, adopts only if the selection still
 * holds afterwards, and shows a failure as an error of the view.
 */
#include "planner/building_roof_adoption.hpp"

#include <gtest/gtest.h>

#include "geodata/citygml_fixtures.hpp"
#include "geodata/citygml_reader.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "planner/roof_face_selection.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

Json fixtureBuilding(const std::string& name) {
    return parseCityGmlBuildings(test::cityGmlFixture(name), std::nullopt, "CityGML · " + name + ".gml").at(0);
}

// The building moved north by the given degrees and down by drop metres.
Json movedBuilding(Json building, double dLat, double drop) {
    for (Json* list : {&building["roofs"], &building["obstacles"]}) {
        for (Json& item : *list) {
            for (Json& p : item["polygon"]) p[0] = p[0].get<double>() + dLat;
            if (item.contains("elevationM")) item["elevationM"] = item["elevationM"].get<double>() - drop;
        }
    }
    // The reference sinks together with the elevations, so heights above it stay the same: for the
    // gable roof 306 − 300 and 304 − 298 are both 6 m. A negative drop raises the building.
    building["referenceElevationM"] = building["referenceElevationM"].get<double>() - drop;
    return building;
}

Json facesWithIds(int count) {
    Json faces = Json::array();
    for (int i = 0; i < count; ++i) {
        Json face = Json::object();
        face["id"] = std::string("f").append(std::to_string(i));
        face["name"] = "F";
        faces.push_back(std::move(face));
    }
    return faces;
}

TEST(RoofFaceSelection, PreselectionAndTheTwentyRoofLimit) {
    const Json faces = facesWithIds(5);
    // 18 roofs exist and 20 is the limit, which leaves room for the first two faces.
    EXPECT_EQ(roofFacePreselection(faces, 18), (std::set<std::size_t>{0, 1}));
    EXPECT_EQ(roofFacePreselection(faces, 0), (std::set<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(roofFacePreselection(faces, 20).empty());

    RoofFaceSelection selection(faces, 18);
    EXPECT_FALSE(selection.canAdopt());
    selection.setTicked(0, true);
    selection.setTicked(1, true);
    EXPECT_EQ(selection.countLine(), "2 von 5 Flächen ausgewählt");
    EXPECT_TRUE(selection.canAdopt());
    // A third face can be ticked beyond the room for two; it blocks adoption until one is taken
    // away again.
    selection.setTicked(3, true);
    EXPECT_FALSE(selection.canAdopt());
    selection.setTicked(0, false);
    EXPECT_TRUE(selection.canAdopt());
    EXPECT_EQ(selection.chosenIndices(), (std::vector<std::int64_t>{1, 3}));
}

TEST(RoofFaceSelection, DormersTravelWithTheirMainRoofs) {
    Json faces = facesWithIds(5);
    faces[1]["parentRoofId"] = "f4";
    faces[2]["parentRoofId"] = "f4";
    RoofFaceSelection selection(faces, 0);
    selection.setTicked(1, true);
    EXPECT_EQ(selection.tickedSet(), (std::set<std::size_t>{1, 4}));
    selection.setTicked(2, true);
    selection.setTicked(0, true);
    // Taking away the main roof removes both dormers; face 0 stands on its own and stays.
    selection.setTicked(4, false);
    EXPECT_EQ(selection.tickedSet(), (std::set<std::size_t>{0}));
    // Room for two: the dormer at 1 would bring its main roof as a third.
    EXPECT_EQ(roofFacePreselection(faces, 18), (std::set<std::size_t>{0}));
    // With 17 roofs there is room for three: face 0, dormer 1 and its main roof 4. Dormer 2 would
    // be the fourth. In the case of 18, face 3 would still have fitted, yet the choice ends at the
    // first face without room.
    EXPECT_EQ(roofFacePreselection(faces, 17), (std::set<std::size_t>{0, 1, 4}));
}

TEST(RoofFaceSelection, SubtitleDirectionsAndTilts) {
    struct Case {
        Json face;
        std::string subtitle;
    };
    // Azimuth 0 is south, -90 east, and 180 and -180 are both north. A direction covers 45°: 22.4
    // is still south, -22.5 already south-east. A missing azimuth counts as 0; a tilt that is
    // missing or a string gives a dash, and 12.25 is rounded up to 12,3.
    const std::vector<Case> cases = {
        {{{"azimuth", -90}, {"roofTilt", 35}}, "Ost · Dachneigung 35,0°"},
        {{{"azimuth", 180}, {"roofTilt", 12.25}}, "Nord · Dachneigung 12,3°"},
        {{{"azimuth", -180}}, "Nord · Dachneigung –°"},
        {{{"azimuth", -22.5}, {"roofTilt", "35"}}, "Südost · Dachneigung –°"},
        {{{"azimuth", 22.4}, {"roofTilt", 0.6}}, "Süd · Dachneigung 0,6°"},
        {{{"roofTilt", 45}}, "Süd · Dachneigung 45,0°"},
    };
    for (const Case& c : cases) EXPECT_EQ(roofFaceSubtitle(c.face), c.subtitle) << c.face.dump();
}

// Answers the dialog with a fixed choice and remembers what it was shown.
class ScriptedChooser final : public RoofFaceChooser {
public:
    std::optional<std::vector<std::int64_t>> answer;
    std::set<std::size_t> shownPreselection;
    // Runs while the dialog counts as open, to change the screen between the question and the
    // answer.
    std::function<void()> whileOpen;
    int opened = 0;
    std::optional<std::vector<std::int64_t>> chooseRoofFaces(const Json&, const std::set<std::size_t>& preselected,
                                                             std::int64_t) override {
        ++opened;
        shownPreselection = preselected;
        if (whileOpen) whileOpen();
        return answer;
    }
};

class BuildingRoofAdoptionTest : public test::PlannerScreenFixture {
protected:
    void SetUp() override {
        PlannerScreenFixture::SetUp();
        openWith(onePlanner());
    }
    void select(const Json& building) {
        screen->buildingCandidates = Json::array({building});
        screen->selectedBuilding = building;
    }
};

TEST_F(BuildingRoofAdoptionTest, FirstAdoptionSetsTheDatumAndSelectsTheFirstFace) {
    const Json gable = fixtureBuilding("gable_roof");
    select(gable);
    ScriptedChooser chooser;
    // The answer names the faces in reverse, yet the roofs are added in the building's order.
    chooser.answer = std::vector<std::int64_t>{1, 0};
    const std::size_t undoBefore = undoEntries();
    chooseRoofFacesFromBuilding(*screen, chooser);
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(chooser.shownPreselection, (std::set<std::size_t>{0, 1}));
    const Json& roofs = screen->planner["roofs"];
    ASSERT_EQ(roofs.size(), 3u);
    EXPECT_EQ(screen->planner["heightDatumM"], Json(300.0));
    EXPECT_EQ(roofs[1]["baseHeightM"], Json(6.0));
    EXPECT_EQ(roofs[1]["id"], gable["roofs"][0]["id"]);
    EXPECT_EQ(roofs[2]["id"], gable["roofs"][1]["id"]);
    EXPECT_EQ(roofs[0]["baseHeightM"], Json(0.0));
    EXPECT_EQ(screen->selected, 1);
    EXPECT_FALSE(screen->obstacle);
    EXPECT_EQ(screen->plannerMessage.rfind("2 Dachflächen aus 3D-Daten übernommen. Ausrichtung und Neigung je "
                                           "Fläche prüfen. Keine ausdrücklich",
                                           0),
              0u);
    EXPECT_FALSE(screen->selectedBuilding.has_value());
    EXPECT_EQ(screen->buildingCandidates, Json::array());
    EXPECT_EQ(storedPlanner()["roofs"].size(), 3u);
    EXPECT_EQ(undoEntries(), undoBefore + 1);
}

TEST_F(BuildingRoofAdoptionTest, ALowerBuildingLowersTheDatumAndRaisesEverythingBefore) {
    const Json flat = fixtureBuilding("flat_roof");
    adoptBuildingRoofFaces(*screen, flat, {0});
    // One face is said in the singular.
    EXPECT_EQ(screen->plannerMessage.rfind("1 Dachfläche aus 3D-Daten übernommen.", 0), 0u);
    ASSERT_EQ(screen->planner["obstacles"].size(), 1u);
    EXPECT_EQ(screen->planner["heightDatumM"], Json(309.0));
    EXPECT_EQ(screen->planner["roofs"][1]["baseHeightM"], Json(0.0));

    // Moved north by 0.001°, about 111 m, so that the roofs do not overlap, and 2 m down, so its
    // reference is 298.
    adoptBuildingRoofFaces(*screen, movedBuilding(fixtureBuilding("gable_roof"), 0.001, 2.0), {0});
    const Json& planner = screen->planner;
    EXPECT_EQ(planner["heightDatumM"], Json(298.0));
    // The datum falls from 309 to 298, so the base heights set before rise by 309 − 298 = 11 m and
    // the real heights stay. The new face lies at 304, 6 m above the datum.
    EXPECT_EQ(planner["roofs"][0]["baseHeightM"], Json(11.0));
    EXPECT_EQ(planner["roofs"][1]["baseHeightM"], Json(11.0));
    EXPECT_EQ(planner["obstacles"][0]["baseHeightM"], Json(11.0));
    EXPECT_EQ(planner["roofs"][2]["baseHeightM"], Json(6.0));

    // A higher building moves nothing; its faces are measured from the datum.
    adoptBuildingRoofFaces(*screen, movedBuilding(fixtureBuilding("gable_roof"), 0.002, -2.0), {1});
    EXPECT_EQ(planner["heightDatumM"], Json(298.0));
    EXPECT_EQ(planner["roofs"][0]["baseHeightM"], Json(11.0));
    // Elevation 308 less the datum 298; the building's own reference of 302 is not used.
    EXPECT_EQ(planner["roofs"][3]["baseHeightM"], Json(10.0));
}

TEST_F(BuildingRoofAdoptionTest, OpeningsOnlyOfChosenFacesAndTheObstacleLimit) {
    Json flat = fixtureBuilding("flat_roof");
    Json two = flat;
    // The second face is the same roof further north, and the opening belongs to the first;
    // choosing only face 1 must leave the opening out.
    two["roofs"].push_back(movedBuilding(flat, 0.001, 0)["roofs"][0]);
    adoptBuildingRoofFaces(*screen, two, {1});
    EXPECT_EQ(screen->planner["obstacles"].size(), 0u);

    const Json before = screen->planner;
    // With 100 obstacles in place, the one opening of the face is too many. The call throws, and
    // no roof may have been added before that.
    for (int i = 0; i < 100; ++i) screen->planner["obstacles"].push_back(Json::object());
    EXPECT_EQ(testing_support::sentenceOf([&] { adoptBuildingRoofFaces(*screen, flat, {0}); }), kTooManyObstacles);
    EXPECT_EQ(screen->planner["roofs"], before["roofs"]);
}

TEST_F(BuildingRoofAdoptionTest, OverlapFailsInTheSnackBarAndChangesNothing) {
    const Json gable = fixtureBuilding("gable_roof");
    adoptBuildingRoofFaces(*screen, gable, {0});
    const Json before = screen->planner;
    // The same building at the same place again, so its face lies on the roof just adopted.
    select(gable);
    ScriptedChooser chooser;
    chooser.answer = std::vector<std::int64_t>{0};
    chooseRoofFacesFromBuilding(*screen, chooser);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(screen->planner, before);
    EXPECT_TRUE(screen->selectedBuilding.has_value());
    EXPECT_EQ(screen->buildingCandidates.size(), 1u);
}

TEST_F(BuildingRoofAdoptionTest, NothingHappensWithoutChoiceOrAfterAnotherSelection) {
    const Json gable = fixtureBuilding("gable_roof");
    ScriptedChooser chooser;
    chooser.answer = std::vector<std::int64_t>{0};
    chooseRoofFacesFromBuilding(*screen, chooser);
    EXPECT_EQ(chooser.opened, 0);

    select(gable);
    chooser.answer.reset();
    chooseRoofFacesFromBuilding(*screen, chooser);
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);

    chooser.answer = std::vector<std::int64_t>{0};
    // The indices answer for the building shown; after a switch to another one they would pick its
    // faces, so the answer is dropped.
    chooser.whileOpen = [this] { screen->selectedBuilding = fixtureBuilding("hip_roof"); };
    chooseRoofFacesFromBuilding(*screen, chooser);
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);

    // Now the screen is left while the dialog is open. The gable roof is selected again first, so
    // only the hidden view can stop the adoption.
    chooser.whileOpen = [this] { view.shown = false; };
    select(gable);
    chooseRoofFacesFromBuilding(*screen, chooser);
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);
}

}  // namespace
}  // namespace vantero
