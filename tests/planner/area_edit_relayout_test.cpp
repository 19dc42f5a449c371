// An edit of one area after placing: the areas it left alone keep their
// modules, the touched ones are placed anew, the snack bar names what
// changed and one "Rückgängig" goes back over edit and placement.
#include "planner/area_edit_relayout.hpp"

#include <functional>
#include <vector>

#include "layout/planner_copy.hpp"
#include "planner/module_settings.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_roof_edits.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using test::PlannerScreenFixture;

// Drives the planner screen through the calls a user's taps cause: openPlaced gives a planner with
// finished placement, a test then edits it, finishLayout lets the placement run to its end, and
// result and view.replaced show the outcome.
class AreaEditRelayoutTest : public PlannerScreenFixture {
protected:
    // Three ground areas of 20 × 12 m side by side, 10 m apart.
    static Json threeAreas() {
        Json planner = test::basePlanner(3);
        const char* names[] = {"Teilfläche West", "Teilfläche Mitte", "Teilfläche Ost"};
        for (int i = 0; i < 3; ++i) {
            // The east offset 30.0 * i gives 0, 30 and 60 m; the tap coordinates further down rely
            // on these positions.
            Json area = test::southRoof("area-" + std::to_string(i), 20, 12, "ground", 20, 30.0 * i, 0);
            area["name"] = names[i];
            planner["roofs"].push_back(area);
        }
        return planner;
    }
    void openPlaced() {
        controller->project()["system"]["installationType"] = "ground";
        openWith(threeAreas());
        placeModules();
    }
    void tapAt(double east, double north) {
        const LatLng p = initLocalProjection(test::kOrigin).toLatLng({east, north});
        runPlannerEdit(*screen, [&] { handlePlannerMapTap(*screen, p.lat, p.lng); });
    }
    // A reference into the live planner: after a relayout or an undo it shows the new result, so
    // an earlier state has to be compared through a copy.
    const Json& result(std::size_t area) { return screen->planner["roofs"][area]["result"]; }
};

TEST_F(AreaEditRelayoutTest, AnAreaEditKeepsTheOtherAreasAndUndoesWithItsPlacement) {
    struct Case {
        const char* name;
        // Steps before the edit (the drawn points of an outline).
        std::function<void()> prepare;
        std::function<void()> edit;
        // The area whose modules change.
        std::size_t touched;
    };
    const std::vector<Case> cases = {
        {"corner of one area deleted", [] {},
         [this] {
             // Without one corner the 20 × 12 m rectangle is a triangle, 120 instead of 240 m², so
             // modules must go.
             tapVertexHandle(*screen, 2);
             runPlannerEdit(*screen, [&] { deleteSelectedVertex(*screen); });
         },
         0},
        {"exclusion area closed over one area",
         [this] {
             runPlannerEdit(*screen, [&] { startDrawing(*screen, "exclusion"); });
             // The four taps span 10 × 7 m, east 34 to 44, and so reach neither the west area nor
             // the east one.
             for (const auto& [east, north] : {std::pair{34.0, 2.0}, {44.0, 2.0}, {44.0, 9.0}, {34.0, 9.0}}) {
                 tapAt(east, north);
             }
         },
         [this] { runPlannerEdit(*screen, [&] { finishDrawnPolygon(*screen); }); }, 1},
        {"corner of the middle area dragged", [] {},
         [this] {
             selectPlannerItem(*screen, false, 1);
             const LocalProjection projection = initLocalProjection(test::kOrigin);
             // Three moves of one drag, closed by a single endVertexDrag; they must count as one
             // undo step, not three.
             for (double east : {48.0, 46.0, 44.0}) dragVertexHandle(*screen, 1, projection.toLatLng({east, 0}));
             endVertexDrag(*screen);
         },
         1},
        {"corner of the last area moved", [] {},
         [this] {
             selectPlannerItem(*screen, false, 2);
             tapVertexHandle(*screen, 2);
             // The handle tapped before is still selected, so this tap on the map moves that
             // corner to 72 m east, 8 m north.
             tapAt(72.0, 8.0);
         },
         2},
    };
    for (const Case& c : cases) {
        openPlaced();
        // A full copy, since the live planner is overwritten by the edit and the undo is measured
        // against it later.
        const Json placed = screen->planner;
        const std::int64_t before = placedModuleCount(placed);
        c.prepare();
        // Taken after prepare, so that the steps for drawing the outline do not count towards the
        // single step expected below.
        const std::ptrdiff_t start = screen->undoHistory->index;
        const Json drawn = screen->draft;
        view.replaced.clear();

        c.edit();
        finishLayout();
        ASSERT_TRUE(view.errors.empty()) << c.name << ": " << view.errors.front();
        ASSERT_EQ(screen->planner["layoutReady"], Json(true)) << c.name;
        ASSERT_EQ(screen->planner["roofs"].size(), 3u) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            const Json& earlier = placed["roofs"][i]["result"];
            if (i == c.touched) {
                // The four edits all take surface away, so the touched area must hold strictly
                // fewer modules. An equal count would not prove a new placement.
                EXPECT_LT(readNumber(result(i)["count"]), readNumber(earlier["count"])) << c.name;
            } else {
                // Compares the module list itself and not the count, so a neighbour placed anew
                // with the same number at other positions would fail here.
                EXPECT_EQ(result(i)["plane"]["modules"], earlier["plane"]["modules"]) << c.name << ", area " << i;
            }
        }
        ASSERT_EQ(view.replaced.size(), 1u) << c.name;
        const std::string touchedName = screen->planner["roofs"][c.touched]["name"].get<std::string>();
        // rfind with position 0 can match only at the start, which makes this a prefix check; the
        // counts that follow the name are left open.
        EXPECT_EQ(view.replaced[0].first.rfind("Neu platziert: „" + touchedName + "“ ", 0), 0u)
            << c.name << ": " << view.replaced[0].first;
        EXPECT_NE(view.replaced[0].first.find("Die übrigen Flächen behalten ihre Module."), std::string::npos) << c.name;
        // The edit and its placement are one user step: one undo step.
        EXPECT_EQ(view.replaced[0].second, 1) << c.name;
        EXPECT_EQ(screen->undoHistory->index - start, 1) << c.name;
        const Json edited = screen->planner;

        // One "Rückgängig" of the toolbar: the three areas with exactly the
        // modules placed before the edit, never a state without modules.
        applyUndoStep(*screen, UndoDirection::Backward);
        finishLayout();
        EXPECT_EQ(screen->plannerMessage, kEditUndone) << c.name;
        ASSERT_EQ(screen->planner["layoutReady"], Json(true)) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(result(i)["plane"]["modules"], placed["roofs"][i]["result"]["plane"]["modules"])
                << c.name << ", area " << i;
        }
        EXPECT_EQ(placedModuleCount(screen->planner), before) << c.name;
        // The stored planner holds no results, so they are stripped from the copy before the roofs
        // are compared.
        EXPECT_TRUE(jsonEquals(storedPlanner()["roofs"], copyPlannerWithoutResults(placed)["roofs"])) << c.name;
        // For the exclusion case this means the four drawn points are back in the draft, ready to
        // be closed again.
        EXPECT_TRUE(jsonEquals(screen->draft, drawn)) << c.name;

        // "Wiederholen" brings back the edit as it was shown, placed.
        applyUndoStep(*screen, UndoDirection::Forward);
        finishLayout();
        ASSERT_EQ(screen->planner["layoutReady"], Json(true)) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(result(i)["plane"]["modules"], edited["roofs"][i]["result"]["plane"]["modules"])
                << c.name << ", area " << i;
        }
    }
}

TEST_F(AreaEditRelayoutTest, ADeletedAreaLeavesTheOthersAsTheyWere) {
    openPlaced();
    const Json placed = screen->planner;
    runPlannerEdit(*screen, [&] { deletePlannerItem(*screen, false, 1); });
    finishLayout();
    ASSERT_EQ(screen->planner["layoutReady"], Json(true));
    EXPECT_EQ(result(0)["plane"]["modules"], placed["roofs"][0]["result"]["plane"]["modules"]);
    // With the middle area gone the last one moves up from index 2 to 1, hence the different
    // indices on the two sides.
    EXPECT_EQ(result(1)["plane"]["modules"], placed["roofs"][2]["result"]["plane"]["modules"]);
    ASSERT_EQ(view.replaced.size(), 1u);
    EXPECT_EQ(view.replaced[0].first.rfind("Belegung unverändert: ", 0), 0u) << view.replaced[0].first;
}

// An automatic relayout needs both a finished placement and an edit of single areas. Margin and
// power limit concern the whole planner, and the third case has no modules yet, so in none of them
// may a placement start.
TEST_F(AreaEditRelayoutTest, SharedSettingsAndUnplacedPlannersPlaceNothing) {
    struct Case {
        const char* name;
        bool placed;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"margin of every area", true,
         [this] { runPlannerEdit(*screen, [&] { setPlannerSpacing(*screen, "margin", 0.6); }); }},
        {"power limit", true,
         [this] { runPlannerEdit(*screen, [&] { setPowerLimit(*screen, 5.0, false); }); }},
        {"corner deleted before placing", false,
         [this] {
             tapVertexHandle(*screen, 2);
             runPlannerEdit(*screen, [&] { deleteSelectedVertex(*screen); });
         }},
    };
    for (const Case& c : cases) {
        controller->project()["system"]["installationType"] = "ground";
        openWith(threeAreas());
        if (c.placed) placeModules();
        view.replaced.clear();
        c.edit();
        // Checked right after the edit without finishLayout, because a placement that had started
        // would show as busy here.
        EXPECT_FALSE(screen->layoutBusy) << c.name;
        // Also for the two placed planners: the edit takes the ready mark away, and the value may
        // be false or absent.
        EXPECT_NE(screen->planner["layoutReady"], Json(true)) << c.name;
        EXPECT_TRUE(view.replaced.empty()) << c.name;
    }
}

TEST(AreaEditRelayoutText, NamesTheAreasWhoseCountChanged) {
    const auto area = [](const char* name, int count) {
        return Json{{"name", name}, {"result", Json{{"count", count}}}};
    };
    const auto start = [](std::vector<std::pair<const char*, int>> areas, bool adopted) {
        Json list = Json::array();
        for (const auto& [name, count] : areas) list.push_back(Json{{"name", name}, {"count", count}});
        return Json{{"areas", list}, {"adopted", adopted}};
    };
    Json corrected = start({{"West", 20}, {"Ost", 30}}, false);
    corrected["areas"][0]["manual"] = true;
    corrected["areas"][1]["manual"] = true;
    // East still has its manualLayout and West has none, while both were marked manual at the
    // start; only West may be named as reset.
    Json eastStillCorrected = area("Ost", 30);
    eastStillCorrected["manualLayout"] = Json::object();
    struct Case {
        const char* name;
        Json start;
        Json roofs;
        std::string expected;
    };
    // Counts are written with a dot for thousands, and the unchanged sentence gives the total of
    // the remaining areas: 1560 + 1560 = 3.120, without the deleted one. Of the two areas called
    // "Feld" the first matches the noted 10, so only the second, with 7, counts as new.
    const std::vector<Case> cases = {
        {"one of three smaller",
         start({{"West", 1560}, {"Mitte", 1560}, {"Ost", 1560}}, false),
         Json::array({area("West", 1480), area("Mitte", 1560), area("Ost", 1560)}),
         "Neu platziert: „West“ 1.480 Module (vorher 1.560). Die übrigen Flächen behalten ihre Module."},
        {"the only area, adopted before", start({{"Feld", 40}}, true), Json::array({area("Feld", 1)}),
         "Neu platziert: „Feld“ 1 Modul (vorher 40). Die übernommene Belegung ist zurückgenommen: „Belegung "
         "übernehmen“ übernimmt neu."},
        {"an area deleted, the rest unchanged", start({{"West", 1560}, {"Mitte", 1560}, {"Ost", 1560}}, false),
         Json::array({area("West", 1560), area("Ost", 1560)}), "Belegung unverändert: 3.120 Module."},
        {"manual corrections dropped on the touched area", corrected,
         Json::array({area("West", 18), eastStillCorrected}),
         "Neu platziert: „West“ 18 Module (vorher 20). Die übrigen Flächen behalten ihre Module. Manuelle "
         "Modulkorrekturen zurückgesetzt: „West“."},
        {"a new area among equal names", start({{"Feld", 10}}, false),
         Json::array({area("Feld", 10), area("Feld", 7)}),
         "Neu platziert: „Feld“ 7 Module (neu). Die übrigen Flächen behalten ihre Module."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replacedAreasText(c.start, Json{{"roofs", c.roofs}}), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vantero
