// What the planner map shows: layers by state, module outlines by string and
// selection, handles and labels, the camera start, the notices, tile
// failures and imported site boundaries.
#include "planner/planner_screen_fixture.hpp"

#include "design/electrical_inputs.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_map_scene.hpp"
#include "planner/string_colors.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using test::PlannerScreenFixture;

// Supplies a planner with a hand-made result, so the scenes can be checked without running a
// layout.
class PlannerMapScene_ : public PlannerScreenFixture {
protected:
    // One roof with two fake modules, laid out.
    static Json laidOutPlanner() {
        // Two modules are enough to tell a selected one from an unselected one, or one in a string
        // from one outside.
        Json planner = onePlanner();
        Json& roof = planner["roofs"][0];
        roof["result"] = Json{{"count", 2},
                              {"orientation", "portrait"},
                              {"latlngs", Json::array({test::rectangle(1, 1, 2, 2.7), test::rectangle(3, 1, 4, 2.7)})}};
        planner["layoutReady"] = true;
        return planner;
    }
    // Shapes of roofs and drafts share the list with the modules; only a module's shape carries a
    // module index.
    std::size_t moduleShapes(const PlannerMapScene& scene) {
        return static_cast<std::size_t>(std::count_if(scene.shapes.begin(), scene.shapes.end(),
                                                      [](const MapSceneShape& s) { return s.moduleIndex.has_value(); }));
    }
};

// Walks one screen through three states: viewing, picking modules and drawing. The scene is
// rebuilt after each change, as it is a snapshot and does not follow the screen.
TEST_F(PlannerMapScene_, ModulesShowOnlyWhileTheLayoutIsReadyAndNothingIsDrawn) {
    openWith(onePlanner());
    // The result as a finished layout leaves it in the working copy.
    screen->planner = laidOutPlanner();
    PlannerMapScene scene = buildPlannerMapScene(*screen);
    ASSERT_EQ(moduleShapes(scene), 2u);
    ASSERT_EQ(scene.modules.size(), 2u);
    // No string design: thin grey outlines.
    EXPECT_EQ(scene.shapes[1].style.outline, "#62676C");
    EXPECT_EQ(scene.shapes[1].style.outlineWidth, 0.6);
    // The selected roof is outlined amber, its label reads direction and tilt.
    EXPECT_EQ(scene.shapes[0].style.outline, kSelectionColour);
    ASSERT_EQ(scene.labels.size(), 1u);
    EXPECT_EQ(scene.labels[0].text, "Süd · 30°");
    // One handle for each corner of the selected roof.
    EXPECT_EQ(scene.handles.size(), 4u);

    screen->moduleMode = true;
    screen->selectedModules = {1};
    scene = buildPlannerMapScene(*screen);
    EXPECT_EQ(scene.shapes[2].style.outline, kSelectionColour);
    EXPECT_EQ(scene.shapes[2].style.outlineWidth, 2.5);
    // While modules are picked, corner handles and labels would only be in the way of the taps, so
    // both are gone.
    EXPECT_TRUE(scene.handles.empty());
    EXPECT_TRUE(scene.labels.empty());

    screen->moduleMode = false;
    startDrawing(*screen, "obstacle");
    scene = buildPlannerMapScene(*screen);
    // The result is still in the planner; the drawing mode alone hides the modules.
    EXPECT_EQ(moduleShapes(scene), 0u);
    EXPECT_TRUE(scene.labels.empty());
}

// The order of precedence for an outline is selection, then string colour, then grey. Module 0 is
// in the string and module 1 is not, so both lower cases show in one scene.
TEST_F(PlannerMapScene_, ModulesInAStringTakeItsColourAndSelectedWins) {
    openWith(onePlanner());
    screen->planner = laidOutPlanner();
    Json& project = controller->project();
    const Json record = Json{{"roofIndex", 0}, {"moduleIndices", Json::array({0})}, {"device", 0}, {"tracker", 1}, {"port", 0}};
    // The fingerprint is taken from the project as it stands, so the string design counts as
    // matching its inputs.
    project["electrical"] = Json{{"fingerprint", serializeElectricalInputs(project)},
                                 {"selected", Json{{"acKw", jsonAt(project["system"], "inverterKw")},
                                                   {"strings", Json::array({record})}}}};
    PlannerMapScene scene = buildPlannerMapScene(*screen);
    ASSERT_EQ(moduleShapes(scene), 2u);
    EXPECT_EQ(scene.shapes[1].style.outline, stringColorHex(record));
    // Wider than the 0.6 of a module without a string.
    EXPECT_EQ(scene.shapes[1].style.outlineWidth, 1.5);
    EXPECT_EQ(scene.shapes[2].style.outline, "#62676C");
    screen->moduleMode = true;
    screen->selectedModules = {0};
    scene = buildPlannerMapScene(*screen);
    EXPECT_EQ(scene.shapes[1].style.outline, kSelectionColour);
    // Not laid out: no string design is read.
    screen->planner["layoutReady"] = false;
    EXPECT_EQ(moduleShapes(buildPlannerMapScene(*screen)), 0u);
}

// The draft grows from one point to three: one point is just a handle, two add a line, three add a
// filled shape.
TEST_F(PlannerMapScene_, DrawnPointsAddHandlesThenTheLineThenTheFill) {
    openWith(onePlanner());
    startDrawing(*screen, "roof");
    const LocalProjection projection = initLocalProjection(test::kOrigin);
    // Taken after the drawing has started but before the first point, so that later differences
    // come from the draft alone.
    const std::size_t roofShapes = buildPlannerMapScene(*screen).shapes.size();
    for (const auto& [east, north] : {std::pair{20.0, 0.0}, {25.0, 0.0}, {25.0, 5.0}}) {
        const LatLng p = projection.toLatLng({east, north});
        handlePlannerMapTap(*screen, p.lat, p.lng);
    }
    // Cuts the three tapped points back to the first; the other two are then added one at a time.
    screen->draft.erase(screen->draft.end() - 2, screen->draft.end());
    PlannerMapScene scene = buildPlannerMapScene(*screen);
    // The selected roof's corner handles are not shown while drawing, so the one handle is the
    // drawn point.
    EXPECT_EQ(scene.handles.size(), 1u);
    EXPECT_TRUE(scene.handles[0].drawnPoint);
    EXPECT_FALSE(scene.draftLine);
    screen->draft.push_back(latLngJson(projection.toLatLng({25, 0})));
    scene = buildPlannerMapScene(*screen);
    EXPECT_TRUE(scene.draftLine);
    // The line is kept apart from the shapes, whose number has not changed yet.
    EXPECT_EQ(scene.shapes.size(), roofShapes);
    screen->draft.push_back(latLngJson(projection.toLatLng({25, 5})));
    scene = buildPlannerMapScene(*screen);
    EXPECT_EQ(scene.shapes.size(), roofShapes + 1);
    // The fill is the last shape, drawn after the roofs.
    EXPECT_EQ(scene.shapes.back().style.fillOpacity, 0.2);
}

// Markers are lettered in the order of the taps, and the line appears only once both ends exist.
TEST_F(PlannerMapScene_, MeasuringMarkersAndLine) {
    openWith(onePlanner());
    screen->measureMode = true;
    screen->measurePoints = Json::array({Json::array({51.0, 7.0})});
    PlannerMapScene scene = buildPlannerMapScene(*screen);
    ASSERT_EQ(scene.measureMarkers.size(), 1u);
    EXPECT_EQ(scene.measureMarkers[0].letter, "A");
    EXPECT_FALSE(scene.measureLine);
    screen->measurePoints.push_back(Json::array({51.0001, 7.0}));
    scene = buildPlannerMapScene(*screen);
    ASSERT_EQ(scene.measureMarkers.size(), 2u);
    EXPECT_EQ(scene.measureMarkers[1].letter, "B");
    ASSERT_TRUE(scene.measureLine);
    EXPECT_EQ(scene.measureLine->width, 4.0);
}

// An east-west roof is named by its mounting and needs no azimuth. On a pitched roof azimuth 0
// means south, and a missing tilt shows as a dash instead of 0.
TEST(DescribeRoofLabel, EastWestAndMissingTilt) {
    EXPECT_EQ(describeRoofLabel(parseJson(R"({"mounting": "eastWest", "tilt": 10})")), "Ost / West · 10°");
    EXPECT_EQ(describeRoofLabel(parseJson(R"({"mounting": "pitched", "azimuth": 0})")), "Süd · –°");
}

TEST(InitialPlannerCamera, CentreAndZoomFromPlannerOrLocation) {
    // With neither a planner centre nor a location, the camera shows a wide view at zoom 6; a
    // known place starts at zoom 20.
    MapCameraStart start = initialPlannerCamera(Json::object(), Json::object());
    EXPECT_DOUBLE_EQ(start.centre.lat, 51.2);
    EXPECT_DOUBLE_EQ(start.centre.lng, 9.5);
    EXPECT_EQ(start.zoom, 6.0);
    start = initialPlannerCamera(Json::object(), parseJson(R"({"location": {"lat": 48.1, "lon": 11.5}})"));
    EXPECT_DOUBLE_EQ(start.centre.lat, 48.1);
    EXPECT_EQ(start.zoom, 20.0);
    // The planner's centre stores its longitude as lng, the project's location as lon; both
    // spellings have to be read.
    start = initialPlannerCamera(parseJson(R"({"center": {"lat": 52.5, "lng": 13.4}})"), Json::object());
    EXPECT_DOUBLE_EQ(start.centre.lng, 13.4);
    EXPECT_EQ(start.zoom, 20.0);
    // Stepping stops at the ends of the range, 22 and 5, instead of leaving it.
    EXPECT_EQ(steppedMapZoom(22, 1), 22.0);
    EXPECT_EQ(steppedMapZoom(5, -1), 5.0);
}

// The notices name the origin of the map and of the building data, so a source in use must appear
// and an unused one must not.
TEST(MapNotices, SourceAndGeodataNotices) {
    const Json sources = parseJson(R"([{"key": "nrw-dop", "attr": "Geobasis NRW DOP"}])");
    EXPECT_EQ(describeMapSourceNotice("none", sources), "Zeichenfläche ohne Kartenhintergrund");
    EXPECT_EQ(describeMapSourceNotice("nrw-dop", sources), "Geobasis NRW DOP");
    // One roof names its source under dataSource, the other under source; the notice has to cover
    // both.
    const Json offices = parseJson(R"({"roofs": [{"dataSource": "LoD2 LGL"}, {"source": "3D NRW"}]})");
    const std::string notice = describeGeodataNotice(offices, Json::array());
    // rfind with position 0 finds a match only at the very start, so this checks the beginning of
    // the notice.
    EXPECT_EQ(notice.rfind("LGL BW · ", 0), 0u) << notice;
    EXPECT_NE(notice.find(" · Geobasis NRW · dl-de/zero-2-0"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("OpenStreetMap"), std::string::npos) << notice;
    EXPECT_EQ(describeGeodataNotice(parseJson(R"({"roofs": [{"tiltSource": "osm"}]})"), Json::array()),
              "Gebäude: © OpenStreetMap-Mitwirkende");
    // The second argument alone is enough to call for the notice, even when the planner has no
    // roofs.
    EXPECT_EQ(describeGeodataNotice(Json::object(), parseJson(R"([{"polygon": []}])")),
              "Gebäude: © OpenStreetMap-Mitwirkende");
    EXPECT_EQ(describeGeodataNotice(Json::object(), Json::array()), "");
}

// A map can lose many tiles at once. The first failure sets the message and redraws; later ones
// return false and leave the screen as it is, so the total is one redraw.
TEST_F(PlannerMapScene_, ASecondTileFailureRebuildsNothing) {
    openWith(onePlanner());
    const int redraws = view.redraws;
    EXPECT_TRUE(noteTileFailure(*screen));
    EXPECT_EQ(screen->plannerMessage, kTileFailureNotice);
    EXPECT_FALSE(noteTileFailure(*screen));
    EXPECT_EQ(view.redraws, redraws + 1);
}

// An import is tied to the edit revision at which it was opened. A stale revision is refused
// before any area joins; with the current one the area is added and the file's name is noted as
// the source.
TEST_F(PlannerMapScene_, ImportedBoundariesJoinOnlyAnUnchangedProject) {
    Json planner = test::basePlanner();
    controller->project()["system"]["installationType"] = "ground";
    openWith(planner);
    Json area = test::roofRecord("roof-1", test::rectangle(0, 0, 40, 30), "ground", 25);
    const Json geodata = Json{{"roofs", Json::array({area})}, {"obstacles", Json::array()}};
    const std::int64_t revision = controller->editRevision();
    controller->raiseEditRevision();
    runPlannerEdit(*screen, [&] { adoptImportedGeodata(*screen, revision, "C:\\Daten\\grenze.kml", geodata); });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Projekt inzwischen verändert. Geodatenimport erneut öffnen.");
    EXPECT_TRUE(screen->planner["roofs"].empty());
    controller->project()["groundSite"]["source"] = "";
    runPlannerEdit(*screen, [&] {
        // The path mixes both kinds of separators; the stored source is what follows the last one,
        // with no folder in it.
        adoptImportedGeodata(*screen, controller->editRevision(), "/home/a/C:\\Daten\\grenze.kml", geodata);
    });
    ASSERT_EQ(view.errors.size(), 1u) << view.errors.back();
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);
    EXPECT_EQ(controller->project()["groundSite"]["source"], Json("grenze.kml"));
    // The same area again overlaps the first and is refused.
    runPlannerEdit(*screen, [&] { adoptImportedGeodata(*screen, controller->editRevision(), "b.kml", geodata); });
    // The revision was current this time, so the second error comes from the area itself, and the
    // planner keeps just the first.
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);
}

}  // namespace
}  // namespace vantero
