// Drawing on the planner map: modes and drawn points with their undo steps,
// finishing into roofs, areas and paths, the cases of a map tap, handle
// gestures and the area from dimensions added to the planner.
#include "planner/planner_screen_fixture.hpp"

#include "layout/polygon_geometry.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/dormer_creation.hpp"
#include "geodata/reference_irradiation.hpp"
#include "planner/planner_drawing.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using test::geoPolygon;
using test::PlannerScreenFixture;

// Lets the tests work in metres east and north of test::kOrigin, while the screen under test
// receives latitude and longitude.
class PlannerDrawing : public PlannerScreenFixture {
protected:
    // The tap runs inside runPlannerEdit, so a refusal ends up in view.errors, where the tests
    // read it, instead of leaving the helper.
    void tapAt(double east, double north) {
        const LatLng p = initLocalProjection(test::kOrigin).toLatLng({east, north});
        runPlannerEdit(*screen, [&] { handlePlannerMapTap(*screen, p.lat, p.lng); });
    }
    // Taps the four corners counter-clockwise from the south-west and does not repeat the first
    // one, so the draft holds exactly four points and is still unfinished.
    void drawSquare(double east0, double north0, double size) {
        tapAt(east0, north0);
        tapAt(east0 + size, north0);
        tapAt(east0 + size, north0 + size);
        tapAt(east0, north0 + size);
    }
    // The location is needed because the base planner has no outline yet, and the first outline is
    // refused without one. The kind of installation is set before the screen opens.
    void openGround() {
        Json planner = test::basePlanner();
        controller->project()["system"]["installationType"] = "ground";
        locateProject();
        openWith(planner);
    }
    // As a chosen reference place does it.
    void locateProject() {
        setProjectLocation(controller->project(), controller->referenceData(), "Köln", 50.94, 6.96);
    }
};

// A first outline needs a project location, whether it is a roof or an obstacle. Once a roof is
// drawn, the planner can go on without one, as the last case shows.
TEST_F(PlannerDrawing, TheFirstOutlineWaitsForALocation) {
    const struct Case {
        const char* name;
        bool located;
        bool roofs;
        const char* mode;
        bool refused;
    } cases[] = {
        {"roof without location", false, false, "roof", true},
        {"obstacle without location", false, false, "obstacle", true},
        {"roof with location", true, false, "roof", false},
        {"next roof beside a drawn one", false, true, "roof", false},
    };
    for (const Case& c : cases) {
        // The project outlives the loop's cases, so a location set by an earlier case has to be
        // taken away again.
        controller->project()["location"]["lat"] = nullptr;
        controller->project()["location"]["lon"] = nullptr;
        if (c.located) locateProject();
        openWith(c.roofs ? onePlanner() : test::basePlanner());
        view.errors.clear();
        // Counted after opening, so that a step stored by openWith is not mistaken for one of
        // startDrawing.
        const std::size_t entries = undoEntries();
        runPlannerEdit(*screen, [&] { startDrawing(*screen, c.mode); });
        if (c.refused) {
            ASSERT_EQ(view.errors.size(), 1u) << c.name;
            EXPECT_EQ(view.errors[0], kLocationFirst) << c.name;
            EXPECT_FALSE(screen->drawing) << c.name;
            EXPECT_EQ(undoEntries(), entries) << c.name;
        } else {
            EXPECT_TRUE(view.errors.empty()) << c.name;
            EXPECT_EQ(screen->drawing, std::optional<std::string>(c.mode)) << c.name;
        }
    }
}

// Finishing with too few points must lose nothing: the mode and the two points stay, and a third
// tap is enough to finish the same outline.
TEST_F(PlannerDrawing, EveryPointIsAnUndoStepAndThreeFinishARoof) {
    openWith(onePlanner());
    const std::size_t entries = undoEntries();
    startDrawing(*screen, "roof");
    tapAt(20, 0);
    tapAt(26, 0);
    // One step for starting the mode and one for each of the two taps.
    EXPECT_EQ(undoEntries(), entries + 3);
    runPlannerEdit(*screen, [&] { finishDrawnPolygon(*screen); });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(screen->drawing, "roof");
    EXPECT_EQ(screen->draft.size(), 2u);
    tapAt(26, 5);
    view.errors.clear();
    runPlannerEdit(*screen, [&] { finishDrawnPolygon(*screen); });
    // The streamed text is evaluated only when the assertion fails, so errors[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    ASSERT_EQ(screen->planner["roofs"].size(), 2u);
    EXPECT_EQ(screen->planner["roofs"][1]["name"], Json("Dachfläche 2"));
    EXPECT_EQ(screen->planner["roofs"][1]["tiltSource"], Json("assumed"));
    // The new roof is appended and selected at once; index 1 is the second roof.
    EXPECT_EQ(screen->selected, 1);
    EXPECT_FALSE(screen->obstacle);
    EXPECT_FALSE(screen->drawing);
    EXPECT_EQ(storedPlanner()["roofs"].size(), 2u);
}

// A tap close to a drawn point must not be taken as a tap on that point, or short edges could not
// be drawn. Removing is therefore a separate action, which takes points from the end.
TEST_F(PlannerDrawing, ATapBesideADrawnPointAddsAPointAndTheLastOneGoesByItsButton) {
    openWith(onePlanner());
    startDrawing(*screen, "obstacle");
    // 6 cm apart: closer than any handle on the screen.
    tapAt(20, 0);
    tapAt(20.06, 0);
    tapAt(20.06, 2);
    ASSERT_EQ(screen->draft.size(), 3u);
    const std::size_t entries = undoEntries();
    // The sentence counts from 1, so the point at index 2 is called 3.
    EXPECT_EQ(removeLastDrawnPoint(*screen), "Punkt 3 gelöscht.");
    EXPECT_EQ(screen->draft.size(), 2u);
    EXPECT_EQ(undoEntries(), entries + 1);
    removeLastDrawnPoint(*screen);
    removeLastDrawnPoint(*screen);
    // With no point left the answer is empty and no step is stored: three removals make three
    // steps, the fourth call none.
    EXPECT_EQ(removeLastDrawnPoint(*screen), "");
    EXPECT_EQ(undoEntries(), entries + 3);
    tapAt(20, 0);
    EXPECT_EQ(cancelDrawing(*screen), "Zeichnung mit 1 Punkt verworfen.");
    EXPECT_FALSE(screen->drawing);
    EXPECT_TRUE(screen->draft.empty());
}

// The sentence depends on the project's kind and on module picking. The counter-check at the end
// of each case makes sure a tap that does hit something stays silent.
TEST_F(PlannerDrawing, ATapThatFindsNothingSaysWhyAndChangesNothing) {
    const struct Case {
        const char* name;
        bool ground;
        bool moduleMode;
        std::string sentence;
    } cases[] = {
        {"roof planner, empty map", false, false,
         "Hier liegt keine Fläche: zum Zeichnen zuerst „Fläche zeichnen“ oder „Hindernis zeichnen“ wählen."},
        {"ground site, outside the site", true, false,
         "Hier liegt keine Fläche: zum Zeichnen zuerst „Fläche zeichnen“ oder „Ausschlussfläche zeichnen“ wählen."},
        {"picking modules beside the layout", false, true, kNoModuleAtTap},
    };
    for (const Case& c : cases) {
        controller->project()["system"]["installationType"] = c.ground ? "ground" : "rooftop";
        openWith(onePlanner());
        if (c.moduleMode) {
            // Picking needs modules on the map, so the layout is computed before the mode is
            // switched on.
            placeModules();
            screen->moduleMode = true;
        }
        // Both snapshots are taken after the modules are placed, otherwise the layout's own
        // changes would count as the tap's.
        const Json planner = screen->planner;
        const std::size_t entries = undoEntries();
        view.errors.clear();
        tapAt(40, 40);
        ASSERT_EQ(view.errors.size(), 1u) << c.name;
        EXPECT_EQ(view.errors[0], c.sentence) << c.name;
        EXPECT_TRUE(jsonEquals(screen->planner, planner)) << c.name;
        EXPECT_EQ(undoEntries(), entries) << c.name;
        // A tap on the area, or on a module while picking, does not complain.
        view.errors.clear();
        if (c.moduleMode) {
            double lat = 0, lng = 0;
            // The mean of a module's four corners lies inside it. Dividing by 4 relies on the ring
            // not repeating its first corner; each corner is stored as latitude, then longitude.
            for (const Json& corner : screen->planner["roofs"][0]["result"]["latlngs"][0]) {
                lat += corner[0].get<double>() / 4;
                lng += corner[1].get<double>() / 4;
            }
            runPlannerEdit(*screen, [&] { handlePlannerMapTap(*screen, lat, lng); });
        } else {
            tapAt(5, 3);
        }
        EXPECT_TRUE(view.errors.empty()) << c.name;
    }
}

// The number in a name counts the obstacles of all roles together, so the first access is number 2
// and the first maintenance path number 3. Ground areas have their own count and start at 1.
TEST_F(PlannerDrawing, GroundObstaclesAndPathsAreNamedByTheirRole) {
    openGround();
    const struct Case {
        const char* mode;
        const char* role;
        const char* name;
    } cases[] = {
        {"obstacle", "exclusion", "Ausschlussfläche 1"},
        {"access", "access", "Zufahrt 2"},
        {"maintenance", "maintenance", "Wartungsweg 3"},
    };
    double east = 0;
    for (const Case& c : cases) {
        startDrawing(*screen, c.mode);
        drawSquare(east, 0, 4);
        // Squares of 4 m placed 10 m apart do not touch, so no refusal can come from an overlap.
        east += 10;
        runPlannerEdit(*screen, [&] { finishDrawnPolygon(*screen); });
        ASSERT_TRUE(view.errors.empty()) << c.mode << view.errors[0];
        const Json& obstacle = screen->planner["obstacles"].back();
        EXPECT_EQ(obstacle["groundRole"], Json(c.role)) << c.mode;
        EXPECT_EQ(obstacle["name"], Json(c.name)) << c.mode;
        EXPECT_EQ(obstacle["heightM"], Json(0.0)) << c.mode;
        EXPECT_TRUE(screen->obstacle);
    }
    startDrawing(*screen, "roof");
    // North 20 to 50 keeps the area clear of the three obstacles, which end at north 4.
    drawSquare(0, 20, 30);
    runPlannerEdit(*screen, [&] { finishDrawnPolygon(*screen); });
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    EXPECT_EQ(screen->planner["roofs"][0]["name"], Json("Freifläche 1"));
    EXPECT_EQ(screen->planner["roofs"][0]["mounting"], Json("ground"));
}

// Two separate limits: 20 areas, checked when an outline is finished, and 200 points in one draft,
// checked when a point is tapped.
TEST_F(PlannerDrawing, LimitsOfPointsAndAreas) {
    Json planner = test::basePlanner();
    for (int i = 0; i < 20; ++i) planner["roofs"].push_back(test::southRoof("roof-" + std::to_string(i + 1), 4, 3, "pitched", 30, 10.0 * i, 0));
    openWith(planner);
    startDrawing(*screen, "roof");
    drawSquare(0, 20, 4);
    runPlannerEdit(*screen, [&] { finishDrawnPolygon(*screen); });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], kTooManyAreas);
    // The refusal keeps the four points, so the drawing is not lost.
    EXPECT_EQ(screen->draft.size(), 4u);
    // Filling the draft directly is enough here, as the tap is refused for the number of points;
    // 200 itself is still allowed.
    for (int i = 0; screen->draft.size() < 200; ++i) screen->draft.push_back(screen->draft[0]);
    tapAt(1, 1);
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_EQ(view.errors[1], kTooManyDrawnPoints);
    EXPECT_EQ(screen->draft.size(), 200u);
}

// Roofs overlap between 5 and 10 m, and the obstacle lies on the first roof, so the taps decide
// between candidates. The meaning of selected depends on obstacle: index 0 is the obstacle after
// the second tap and the first roof after the third.
TEST_F(PlannerDrawing, HitTestPrefersObstaclesThenTheLaterRoof) {
    Json planner = test::basePlanner();
    planner["roofs"].push_back(test::roofRecord("roof-1", test::rectangle(0, 0, 10, 10)));
    planner["roofs"].push_back(test::roofRecord("roof-2", test::rectangle(5, 5, 15, 15)));
    planner["obstacles"].push_back(Json{{"polygon", test::rectangle(1, 1, 2, 2)}, {"heightM", 1.0}});
    openWith(planner);
    // (7, 7) lies in both roofs; the one later in the list wins.
    tapAt(7, 7);
    EXPECT_EQ(screen->selected, 1);
    EXPECT_FALSE(screen->obstacle);
    tapAt(1.5, 1.5);
    EXPECT_EQ(screen->selected, 0);
    EXPECT_TRUE(screen->obstacle);
    tapAt(3, 3);
    EXPECT_EQ(screen->selected, 0);
    EXPECT_FALSE(screen->obstacle);
    // Empty map changes nothing (and says so).
    tapAt(40, 40);
    EXPECT_EQ(screen->selected, 0);
    // Outside Germany the tap is refused.
    runPlannerEdit(*screen, [&] { handlePlannerMapTap(*screen, 46.0, 7.0); });
    // The first error is from the tap on the empty map, the second from latitude 46, which lies
    // below the lower bound of 47.
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_EQ(view.errors[1], "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.");
}

// Two points make a complete measurement, so the next tap drops both and keeps only itself: the
// one point left is 2 m east.
TEST_F(PlannerDrawing, AThirdMeasuringTapStartsANewMeasurement) {
    openWith(onePlanner());
    screen->measureMode = true;
    tapAt(0, 0);
    tapAt(1, 0);
    tapAt(2, 0);
    ASSERT_EQ(screen->measurePoints.size(), 1u);
    EXPECT_NEAR(projectToLocal(initLocalProjection(test::kOrigin), screen->measurePoints[0]).x, 2.0, 1e-6);
}

// There are two ways to move a corner. Selecting it and tapping the map stores the move at once
// and ends the selection; dragging changes the working copy and is stored only by endVertexDrag.
TEST_F(PlannerDrawing, SelectedVertexMovesToTheNextTapAndAHandleDragCommitsOnce) {
    openWith(onePlanner());
    tapVertexHandle(*screen, 2);
    EXPECT_EQ(screen->point, 2);
    // A second tap on the same handle takes the selection back.
    tapVertexHandle(*screen, 2);
    EXPECT_FALSE(screen->point);
    tapVertexHandle(*screen, 2);
    tapAt(11, 6);
    EXPECT_FALSE(screen->point);
    EXPECT_NEAR(projectToLocal(initLocalProjection(test::kOrigin), storedPlanner()["roofs"][0]["polygon"][2]).x, 11.0,
                1e-6);

    const std::size_t entries = undoEntries();
    const LocalProjection projection = initLocalProjection(test::kOrigin);
    // Three positions of one gesture must not become three undo steps; only the last, 11.6, is
    // stored when the drag ends.
    for (double east : {11.2, 11.4, 11.6}) dragVertexHandle(*screen, 2, projection.toLatLng({east, 6}));
    EXPECT_EQ(undoEntries(), entries);
    endVertexDrag(*screen);
    EXPECT_EQ(undoEntries(), entries + 1);
    EXPECT_NEAR(projectToLocal(projection, storedPlanner()["roofs"][0]["polygon"][2]).x, 11.6, 1e-6);
}

// The roof carries a dormer, which must stay entirely on it. The first drag step leaves the dormer
// covered and is accepted; the second is refused and must fall back to the first, not to the
// position before the gesture.
TEST_F(PlannerDrawing, ARefusedDragStepKeepsTheLastAcceptedPosition) {
    Json planner = onePlanner();
    planner = createDormer(planner, 0, test::rectangle(3, 1, 7, 4), "shed", 0, 0.3, 20);
    openWith(planner);
    const LocalProjection projection = initLocalProjection(test::kOrigin);
    dragVertexHandle(*screen, 2, projection.toLatLng({10.5, 5.5}));
    // Pulls the corner in to 5 m east, within the dormer's span of 3 to 7 m. The call is not
    // wrapped in runPlannerEdit, so the drag itself reports the refusal.
    dragVertexHandle(*screen, 2, projection.toLatLng({5, 4.5}));
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find("liegt nicht vollständig auf"), std::string::npos);
    EXPECT_NEAR(projectToLocal(projection, screen->planner["roofs"][0]["polygon"][2]).x, 10.5, 1e-6);
}

// Removing one of four corners leaves three, which is still an outline. The sentence counts
// corners from 1, so index 1 is called 2.
TEST_F(PlannerDrawing, DeletingTheSelectedVertexCommitsTheSmallerOutline) {
    openWith(onePlanner());
    tapVertexHandle(*screen, 1);
    EXPECT_EQ(deleteSelectedVertex(*screen), "Eckpunkt 2 von „Dach roof-1“ gelöscht.");
    EXPECT_EQ(storedPlanner()["roofs"][0]["polygon"].size(), 3u);
    EXPECT_FALSE(screen->point);
}

// The drawn outline becomes a dormer only once the answer with kind, tilt and clearance arrives.
// Until then the draft and the parent roof are kept on the screen.
TEST_F(PlannerDrawing, DormerAnswerAddsTheFacesAndEndsTheDrawing) {
    openWith(onePlanner());
    startDrawing(*screen, "dormer");
    // The parent is the roof selected when the drawing starts.
    EXPECT_EQ(screen->dormerParent, 0);
    drawSquare(3, 1, 2);
    runPlannerEdit(*screen, [&] {
        applyDormerAnswer(*screen, Json{{"kind", "gable"}, {"tilt", 30}, {"azimuth", 0}, {"clearance", 0.3}});
    });
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    // A gable has two faces, so one roof becomes three, and the first new face is selected.
    EXPECT_EQ(screen->planner["roofs"].size(), 3u);
    EXPECT_EQ(screen->selected, 1);
    EXPECT_FALSE(screen->drawing);
    EXPECT_FALSE(screen->dormerParent);
    EXPECT_EQ(screen->plannerMessage, kDormerAdded);
    EXPECT_EQ(storedPlanner()["roofs"].size(), 3u);

    // Started on the new gable half: refused, the drawing and the planner stay.
    startDrawing(*screen, "dormer");
    drawSquare(12, 1, 2);
    runPlannerEdit(*screen, [&] {
        applyDormerAnswer(*screen, Json{{"kind", "shed"}, {"tilt", 20}, {"azimuth", 0}, {"clearance", 0.3}});
    });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Gauben auf Gauben werden nicht unterstützt.");
    EXPECT_EQ(screen->drawing, "dormer");
    EXPECT_EQ(screen->draft.size(), 4u);
    EXPECT_EQ(screen->planner["roofs"].size(), 3u);
}

// The dimensions are entered while the project can change elsewhere, so the edit revision noted at
// the beginning is compared when the area is added.
TEST_F(PlannerDrawing, AreaFromDimensionsIsAddedOnlyOnAnUnchangedProject) {
    openWith(onePlanner());
    EXPECT_EQ(proposedAreaName(*screen), "Dachfläche 2");
    // The position passed in is not the one returned: the planner supplies its own centre.
    const LatLng centre = areaFromDimensionsCentre(*screen, LatLng{52.0, 8.0});
    EXPECT_DOUBLE_EQ(centre.lat, 51.2);
    EXPECT_DOUBLE_EQ(centre.lng, 9.5);
    const Json area = buildAreaFromDimensions(centre, "Garage", true, 0, 6, 35, 10);
    const std::int64_t revision = controller->editRevision();
    // Stands for an edit made elsewhere in the meantime; the revision noted one line earlier is
    // now stale.
    controller->raiseEditRevision();
    runPlannerEdit(*screen, [&] { applyAreaFromDimensions(*screen, area, revision); });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Projekt wurde verändert. Maßeingabe erneut öffnen.");
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);
    runPlannerEdit(*screen, [&] { applyAreaFromDimensions(*screen, area, controller->editRevision()); });
    // Still the one error from before: the same area is accepted as soon as the revision is
    // current.
    ASSERT_EQ(view.errors.size(), 1u) << view.errors.back();
    EXPECT_EQ(screen->selected, 1);
    EXPECT_EQ(screen->plannerMessage, "Dachfläche aus Maßen angelegt. Lage prüfen, dann Module platzieren.");
    EXPECT_NEAR(readNumber(screen->planner["center"]["lat"]), 51.2, 1e-9);
    EXPECT_EQ(storedPlanner()["roofs"].size(), 2u);
}

}  // namespace
}  // namespace vantero
