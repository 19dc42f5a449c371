// The roof and area operations of the areas panel: mounting kinds with
// their remembered values, edges and azimuths, setters, confirmation,
// selection and deletion with dormers.
#include "planner/planner_screen_fixture.hpp"

#include "document/format_error.hpp"
#include "document/roof_review.hpp"
#include "layout/roof_layout.hpp"
#include "layout/roof_plane_frame.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/planner_roof_edits.hpp"

namespace vantero {
namespace {

using test::PlannerScreenFixture;

// Each test opens a planner, calls the edit functions on *screen, then reads the result in up to
// three places: the working copy through roof(), the saved state through storedPlanner(), and the
// undo count. Checking more than one of them shows whether an edit was carried through or refused
// before it changed anything.
class PlannerRoofEdits : public PlannerScreenFixture {
protected:
    // Looks the roof up afresh on every call, so it stays right after an edit has replaced the
    // planner JSON; a reference kept across an edit may not. Writing through it changes the
    // working copy directly, past the edit functions, which some tests use to set up a state.
    Json& roof() { return screen->planner["roofs"][0]; }
};

TEST_F(PlannerRoofEdits, MountingSwitchesSetTheDefaultsOfTheNewKind) {
    // A null roofTilt leaves that key out of the record. A null rowGap means the new kind is
    // expected to hold no row gap.
    const struct Case {
        const char* name;
        const char* kind;
        Json roofTilt;
        Json tilt, azimuth, rowGap;
        const char* tiltSource;
        bool confirmed;
    } cases[] = {
        {"east-west rack", "eastWest", Json(), Json(10), Json(0), Json(0.4), "mounting", true},
        {"ground", "ground", Json(), Json(25), Json(0), Json(3.0), "mounting", false},
        {"flat", "flat", Json(), Json(12), Json(20), Json(), "mounting", false},
        {"pitched from a 3D model", "pitched", Json(28), Json(28), Json(20), Json(), "lod2", false},
        {"pitched assumed", "pitched", Json(), Json(35), Json(20), Json(), "assumed", false},
    };
    for (const Case& c : cases) {
        Json planner = onePlanner();
        Json& record = planner["roofs"][0];
        // The pitched cases start from flat and the others from pitched, so every case is a real
        // change of kind; choosing the kind already held changes nothing.
        const bool fromFlat = std::string(c.kind) == "pitched";
        record["mounting"] = fromFlat ? "flat" : "pitched";
        // An azimuth of 20 tells a kept value from a reset one: flat and pitched keep 20, while
        // east-west and ground put it to 0.
        record["azimuth"] = 20;
        // With a roofTilt of 28 the pitched roof takes 28 and names "lod2" as its source; without
        // one it falls back to 35, marked "assumed".
        if (!c.roofTilt.is_null()) record["roofTilt"] = c.roofTilt;
        // A bifacial gain needs a free-standing rack.
        record["bifacial"] = Json{{"enabled", fromFlat}, {"factor", 0.7}, {"albedo", 0.2}, {"rearLoss", 0.05},
                                  {"source", "Datenblatt"}, {"confirmed", true}};
        openWith(planner);
        changeRoofMounting(*screen, c.kind);
        ASSERT_TRUE(view.errors.empty()) << c.name;
        EXPECT_EQ(roof()["mounting"], Json(c.kind)) << c.name;
        EXPECT_TRUE(jsonEquals(roof()["tilt"], c.tilt)) << c.name;
        EXPECT_TRUE(jsonEquals(roof()["azimuth"], c.azimuth)) << c.name << roof()["azimuth"];
        // Read with jsonAt because operator[] on a mutable object would insert a null rowGap into
        // the working copy while looking for it.
        EXPECT_TRUE(jsonEquals(jsonAt(roof(), "rowGap"), c.rowGap)) << c.name;
        EXPECT_EQ(roof()["tiltSource"], Json(c.tiltSource)) << c.name;
        // Tilt and azimuth share one expected flag: the east-west defaults count as confirmed at
        // once, while the other kinds wait for the user.
        EXPECT_EQ(roof()["tiltConfirmed"], Json(c.confirmed)) << c.name;
        EXPECT_EQ(roof()["azimuthConfirmed"], Json(c.confirmed)) << c.name;
        // Every record starts with confirmed true, so false here shows that the switch withdrew
        // it. The gain was on in the pitched cases and has to be turned off, since a pitched
        // mounting cannot carry it.
        EXPECT_EQ(roof()["bifacial"]["confirmed"], Json(false)) << c.name;
        EXPECT_EQ(roof()["bifacial"]["enabled"], Json(false)) << c.name;
        EXPECT_EQ(storedPlanner()["roofs"][0]["mounting"], Json(c.kind)) << c.name << screen->plannerMessage;
    }
}

TEST_F(PlannerRoofEdits, TheMountingChosenAgainChangesNothingAndKeepsTheChecks) {
    Json planner = onePlanner();
    Json& record = planner["roofs"][0];
    record["mounting"] = "flat";
    record["bifacial"] = Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.2}, {"rearLoss", 0.05},
                              {"source", "Datenblatt"}, {"confirmed", true}};
    openWith(planner);
    // A copy by value, so later edits of the working copy cannot change what it is compared with.
    const Json before = screen->planner;
    const std::size_t entries = undoEntries();
    changeRoofMounting(*screen, "flat");
    // Googletest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(screen->planner, before);
    EXPECT_EQ(undoEntries(), entries);
    // The counterpart to the switching test, where a change of kind takes this confirmation away.
    EXPECT_EQ(storedPlanner()["roofs"][0]["bifacial"]["confirmed"], Json(true));
}

TEST_F(PlannerRoofEdits, FlatAndBackRestoresTheEaveEdgeOfTheCurrentOutline) {
    openWith(onePlanner());
    chooseEaveEdge(*screen, 0);
    ASSERT_TRUE(view.errors.empty());
    // Set directly so that the way back has a confirmed tilt to restore; a flat roof that has just
    // been switched to holds an unconfirmed one.
    roof()["tiltConfirmed"] = true;
    changeRoofMounting(*screen, "flat");
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_FALSE(roof().contains("eaveEdge"));
    // The outline turns meanwhile: the first edge now faces elsewhere.
    Json polygon = roof()["polygon"];
    // The corners are the same, but the list starts one later: edge 0 now runs between the former
    // points 1 and 2, a different side of the roof.
    Json turned = Json::array({polygon[1], polygon[2], polygon[3], polygon[0]});
    roof()["polygon"] = turned;
    changeRoofMounting(*screen, "pitched");
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(roof()["eaveEdge"], Json(0));
    EXPECT_EQ(roof()["azimuthSource"], Json("edge"));
    EXPECT_EQ(roof()["azimuthConfirmed"], Json(true));
    EXPECT_EQ(roof()["tiltConfirmed"], Json(true));
    // 30 is the remembered pitched tilt. A pitched roof without memory or roofTilt would get the
    // assumed 35 instead.
    EXPECT_EQ(roof()["tilt"], Json(30));
    // What is remembered is the edge index, not its angle, so the azimuth has to be worked out
    // again from the turned outline. Restoring the old number would leave the roof facing away
    // from its own eave.
    EXPECT_EQ(roof()["azimuth"], Json(azimuthFromEdge(turned, 0)));
}

TEST_F(PlannerRoofEdits, ARememberedEdgeThatIsTooShortLeavesTheRoofAsItWas) {
    Json planner = onePlanner();
    Json& record = planner["roofs"][0];
    // Plants remembered settings for flat, so the switch tries to bring back eave edge 0 instead
    // of just taking the defaults.
    record["mountingSettings"] = Json{{"flat", {{"tilt", 12}, {"eaveEdge", 0}}}};
    openWith(planner);
    // A vertex dragged 5 mm next to its neighbour, not yet committed.
    roof()["polygon"][1] = Json::array({roof()["polygon"][0][0], roof()["polygon"][0][1].get<double>() + 0.00000007});
    // Taken after the drag, so the comparison includes the moved vertex: the refusal must keep the
    // uncommitted outline as well as the old mounting.
    const std::string before = canonicalJson(screen->planner);
    const std::size_t entries = undoEntries();
    changeRoofMounting(*screen, "flat");
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Traufkante zu kurz.");
    EXPECT_EQ(canonicalJson(screen->planner), before);
    EXPECT_EQ(undoEntries(), entries);
}

TEST_F(PlannerRoofEdits, TiltFifteenOnAStandardEastWestRackAddsThePairAzimuth) {
    openWith(onePlanner());
    changeRoofMounting(*screen, "eastWest");
    // Guards the check below: the switch alone adds no pairAzimuth, so the -90 has to come from
    // the new tilt.
    ASSERT_FALSE(roof().contains("pairAzimuth"));
    setRoofTilt(*screen, 15.0);
    EXPECT_EQ(roof()["pairAzimuth"], Json(-90));
    EXPECT_EQ(roof()["tiltSource"], Json("manual"));
    EXPECT_EQ(storedPlanner()["roofs"][0]["pairAzimuth"], Json(-90));
    EXPECT_TRUE(screen->plannerMessage.empty());
}

TEST_F(PlannerRoofEdits, ReversingAndSettingTheAzimuth) {
    // Reversing turns by 180 degrees and stays within -180 to 180: 180 gives 0, not 360, and -90
    // gives 90.
    const struct Case {
        double azimuth, reversed;
    } cases[] = {{0, 180}, {180, 0}, {-90, 90}};
    for (const Case& c : cases) {
        Json planner = onePlanner();
        planner["roofs"][0]["azimuth"] = c.azimuth;
        // Set in every case so that its absence afterwards shows the reversal dropped it; the edge
        // would still point the old way.
        planner["roofs"][0]["eaveEdge"] = 0;
        openWith(planner);
        reverseRoofDirection(*screen);
        EXPECT_EQ(roof()["azimuth"], Json(c.reversed)) << c.azimuth;
        EXPECT_FALSE(roof().contains("eaveEdge")) << c.azimuth;
    }
    chooseEaveEdge(*screen, 0);
    // An emptied azimuth is refused by the rules and leaves the roof alone.
    const Json chosen = roof();
    // Called without runPlannerEdit, the refusal arrives here as a FormatError and not as an entry
    // in view.errors.
    EXPECT_THROW(setRoofAzimuth(*screen, std::nullopt), FormatError);
    EXPECT_EQ(roof(), chosen);
    setRoofAzimuth(*screen, 25.0);
    EXPECT_EQ(roof()["azimuth"], Json(25.0));
    EXPECT_EQ(roof()["azimuthSource"], Json("manual"));
    EXPECT_EQ(roof()["azimuthConfirmed"], Json(true));
    // A rectangle with its eave turns with the azimuth and keeps the eave.
    EXPECT_EQ(roof()["eaveEdge"], Json(0));
    // The polygon itself must have turned. Checking just the azimuth field would miss an outline
    // left behind at its old angle.
    EXPECT_NEAR(azimuthFromEdge(roof()["polygon"], 0), 25.0, 1e-4);
}

// The outline in the roof-plane frame of its own azimuth: a roof-parallel
// row grid fits it when every edge runs along u or along v.
bool outlineAlongTheFrame(const Json& roof) {
    const RoofPlaneFrame frame = roofPlaneFrame(roof);
    const std::vector<Point2> plane = polygonInRoofPlane(frame, roofProjection(roof), roof["polygon"]);
    // The modulo joins the last point to the first, so the closing edge is tested too. An outline
    // without points passes, as no edge breaks the rule.
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const Point2& a = plane[i];
        const Point2& b = plane[(i + 1) % plane.size()];
        // An edge fails when both coordinates change by more than the tolerance. One lying 10
        // degrees off an axis moves sideways by about 17 percent of its length and is caught.
        if (std::abs(a.x - b.x) > 1e-3 && std::abs(a.y - b.y) > 1e-3) return false;
    }
    return true;
}

TEST_F(PlannerRoofEdits, ATypedAzimuthTurnsARoofFromDimensionsWithItsEave) {
    // "Dachfläche über Maße" 12,40 × 6,80 m, then "Ausrichtung" −10 in the roof panel.
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(
        buildAreaFromDimensions(LatLng{51.312, 9.48}, "Dachfläche 1", true, 0.0, 6.8, 35.0, 12.4));
    // The later checks and stored data work on a roof with a text id, so it is given here by hand.
    planner["roofs"][0]["id"] = "roof-1";
    openWith(planner);
    selectPlannerItem(*screen, false, 0);
    // A copy of the unturned roof; roof() itself will show the turned one after the edit.
    const Json straight = roof();
    const int straightCount = layoutRoof(straight, screen->planner)["count"].get<int>();
    setRoofAzimuth(*screen, -10.0);
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    EXPECT_EQ(roof()["azimuth"], Json(-10.0));
    EXPECT_EQ(roof()["eaveEdge"], Json(0));
    // Within the deviation the edge check allows.
    EXPECT_NEAR(azimuthFromEdge(roof()["polygon"], 0), -10.0, 1e-4);
    EXPECT_TRUE(outlineAlongTheFrame(roof()));
    // The same roof turned: the same modules in the same grid.
    EXPECT_EQ(layoutRoof(roof(), screen->planner)["count"].get<int>(), straightCount);
    // Keeps the comparison above meaningful: two empty layouts would also have equal counts.
    EXPECT_GE(straightCount, 30);
    // The sentence counts points from 1, so edge 0 reads "Punkt 1 → 2", and it prints the angle
    // with a true minus sign, not a hyphen.
    EXPECT_EQ(screen->plannerMessage,
              "Dachfläche mit der Traufkante „Punkt 1 → 2“ auf −10° gedreht; dachparallele Module bleiben parallel "
              "zu ihren Kanten.");
    EXPECT_EQ(storedPlanner()["roofs"][0]["polygon"], roof()["polygon"]);
    // The azimuth held, typed again, changes nothing.
    const std::string held = canonicalJson(screen->planner);
    const std::size_t entries = undoEntries();
    setRoofAzimuth(*screen, -10.0);
    EXPECT_EQ(canonicalJson(screen->planner), held);
    EXPECT_EQ(undoEntries(), entries);
}

TEST_F(PlannerRoofEdits, ATypedAzimuthThatCannotTurnTheOutlineSaysTheEaveWent) {
    // Both cases block the turn for different reasons: the outline is no rectangle, or an obstacle
    // is bound to the roof and would no longer sit where it was drawn.
    const struct Case {
        const char* name;
        Json polygon;
        bool boundObstacle;
    } cases[] = {
        {"a drawn five-corner roof", Json::array({Json::array({51.0, 9.0}), Json::array({51.0, 9.0002}),
                                                  Json::array({51.00005, 9.00025}), Json::array({51.0001, 9.0002}),
                                                  Json::array({51.0001, 9.0})}),
         false},
        {"a rectangle with a chimney on it", Json(), true},
    };
    for (const Case& c : cases) {
        Json planner = onePlanner();
        // A null polygon keeps the rectangle that onePlanner supplies.
        if (!c.polygon.is_null()) planner["roofs"][0]["polygon"] = c.polygon;
        if (c.boundObstacle) {
            // The roofId is what binds the chimney to the roof, and it has to match the id of the
            // fixture's roof.
            planner["obstacles"].push_back(
                Json{{"polygon", test::rectangle(2, 2, 3, 3)}, {"heightM", 1.0}, {"roofId", "roof-1"}});
        }
        openWith(planner);
        selectPlannerItem(*screen, false, 0);
        chooseEaveEdge(*screen, 0);
        ASSERT_TRUE(view.errors.empty()) << c.name << ": " << view.errors[0];
        const Json outline = roof()["polygon"];
        // Added to the angle the eave gave, so the typed value surely differs from the one held;
        // typing the held azimuth again would change nothing.
        setRoofAzimuth(*screen, roof()["azimuth"].get<double>() + 7.0);
        ASSERT_TRUE(view.errors.empty()) << c.name << ": " << view.errors[0];
        // The edit succeeds without an error: the azimuth is taken, the outline stays, and the
        // eave edge gives way because it no longer agrees with the azimuth.
        EXPECT_EQ(roof()["polygon"], outline) << c.name;
        EXPECT_FALSE(roof().contains("eaveEdge")) << c.name;
        EXPECT_EQ(screen->plannerMessage,
                  "Traufkante „Punkt 1 → 2“ aufgehoben: Die eingegebene Ausrichtung gilt ohne Dachkante, dachparallele "
                  "Module folgen ihr. Soll die Fläche ihrer Traufkante folgen, die Kante erneut wählen.")
            << c.name;
    }
}

TEST_F(PlannerRoofEdits, AnEdgeOffThePolygonIsRefused) {
    openWith(onePlanner());
    const std::size_t entries = undoEntries();
    // Edges are counted from 0, so a four-cornered roof ends at edge 3 and 4 is the first one past
    // it.
    chooseEaveEdge(*screen, 4);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], kRoofEdgeMissing);
    EXPECT_EQ(undoEntries(), entries);
}

TEST_F(PlannerRoofEdits, ConfirmingChecksTheRangesFirst) {
    Json planner = onePlanner();
    planner["roofs"][0]["azimuth"] = nullptr;
    openWith(planner);
    confirmRoofValues(*screen);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Ausrichtung: gültige Zahl von −180 bis 180 erforderlich.");
    // The azimuth is at fault, yet the tilt must stay unconfirmed too: the ranges are checked
    // before either flag is written.
    EXPECT_FALSE(roof().contains("tiltConfirmed"));
    setRoofAzimuth(*screen, 10.0);
    // Typing an azimuth already confirms it. The flag is withdrawn here so that the true below can
    // come from confirmRoofValues alone.
    roof()["azimuthConfirmed"] = false;
    confirmRoofValues(*screen);
    EXPECT_EQ(storedPlanner()["roofs"][0]["tiltConfirmed"], Json(true));
    EXPECT_EQ(storedPlanner()["roofs"][0]["azimuthConfirmed"], Json(true));
}

TEST_F(PlannerRoofEdits, ObstacleAndGroundRoleSettersStoreTheirValue) {
    Json planner = onePlanner();
    planner["obstacles"].push_back(Json{{"polygon", test::rectangle(2, 2, 3, 3)}, {"heightM", 1.0}});
    openWith(planner);
    // The setters below take no index; they work on the selected item, and true selects among the
    // obstacles.
    selectPlannerItem(*screen, true, 0);
    setObstacleHeight(*screen, 2.5);
    EXPECT_EQ(storedPlanner()["obstacles"][0]["heightM"], Json(2.5)) << screen->plannerMessage;
    renameObstacle(*screen, "Kamin");
    EXPECT_EQ(storedPlanner()["obstacles"][0]["name"], Json("Kamin"));
    setGroundRole(*screen, "access");
    EXPECT_EQ(storedPlanner()["obstacles"][0]["groundRole"], Json("access"));
    // The planner rules take no emptied height: it is refused before it reaches the working copy.
    try {
        clearObstacleHeight(*screen);
        // Reached just when no exception came. The try block is used instead of EXPECT_THROW
        // because the sentence has to be compared as well.
        ADD_FAILURE() << "an emptied height was taken";
    } catch (const FormatError& refused) {
        EXPECT_EQ(std::string(refused.sentence()), "Hindernishöhe: gültige Zahl von 0 bis 300 erforderlich.");
    }
    EXPECT_EQ(screen->planner["obstacles"][0]["heightM"], Json(2.5));
    EXPECT_EQ(storedPlanner()["obstacles"][0]["heightM"], Json(2.5));
    EXPECT_TRUE(screen->plannerMessage.empty());
}

TEST_F(PlannerRoofEdits, SelectingPushesNothing) {
    openWith(onePlanner());
    // Leftovers of an earlier selection: a new one must clear them, or later module and point
    // edits would act on the wrong item.
    screen->selectedModules = {1, 2};
    screen->point = 1;
    const std::size_t entries = undoEntries();
    selectPlannerItem(*screen, true, 3);
    EXPECT_TRUE(screen->obstacle);
    EXPECT_EQ(screen->selected, 3);
    EXPECT_FALSE(screen->point.has_value());
    EXPECT_TRUE(screen->selectedModules.empty());
    // Index 3 is accepted although this planner holds no such obstacle. Callers must expect null
    // from selectedPlannerItem.
    EXPECT_EQ(selectedPlannerItem(*screen), nullptr);
    EXPECT_EQ(undoEntries(), entries);
}

// Makes one object of its own from a brace list of key and value pairs, so that a list with a
// single record is not left to the overload rules for nested braces.
Json record(const Json& fields) { return fields; }

TEST(DeleteRoofWithDormers, AMainRoofGoesWithBothGableHalvesAndTheChimney) {
    // roof-2 and roof-3 hang on roof-1 through parentRoofId and on each other through roofGroup.
    // The two deletions below follow one link each.
    Json planner = Json{{"roofs", Json::array({record({{"id", "roof-1"}, {"name", "Haupt"}}),
                                               record({{"id", "roof-2"}, {"parentRoofId", "roof-1"},
                                                       {"dormerKind", "gable"}, {"roofGroup", "roof-2"}}),
                                               record({{"id", "roof-3"}, {"parentRoofId", "roof-1"},
                                                       {"dormerKind", "gable"}, {"roofGroup", "roof-2"}}),
                                               record({{"id", "roof-4"}, {"name", "Garage"}})})},
                        {"obstacles", Json::array({record({{"roofId", "roof-2"}, {"name", "Kamin"}}),
                                                   record({{"roofId", "roof-4"}})})},
                        {"layoutReady", true}};
    Json mainRoof = planner;
    // Removes roof-1 and the two halves naming it as parent, 3 of 4 roofs. The chimney on roof-2
    // goes with its roof, and the obstacle on roof-4 stays.
    deleteRoofWithDormers(mainRoof, 0);
    ASSERT_EQ(mainRoof["roofs"].size(), 1u);
    EXPECT_EQ(mainRoof["roofs"][0]["id"], Json("roof-4"));
    EXPECT_EQ(mainRoof["obstacles"].size(), 1u);
    EXPECT_EQ(mainRoof["layoutReady"], Json(false));

    Json half = planner;
    // Index 2 is roof-3; roof-2 follows through the shared group, while the parent roof-1 remains
    // beside roof-4.
    deleteRoofWithDormers(half, 2);  // one half takes the other along
    EXPECT_EQ(half["roofs"].size(), 2u);
    EXPECT_EQ(half["obstacles"].size(), 1u);
}

TEST(DeleteRoofWithDormers, ARoofWithoutATextIdTakesNoOtherRoofAlong) {
    // Comparing missing ids as if they were equal would take the second roof and the unbound
    // obstacle along with the first. The number 7 as id and parent tests a link that is not text.
    Json planner = Json{{"roofs", Json::array({record({{"name", "ohne Kennung"}}), record({{"name", "zweites"}}),
                                               record({{"id", 7}, {"parentRoofId", 7}})})},
                        {"obstacles", Json::array({record({{"name", "frei"}})})}};
    deleteRoofWithDormers(planner, 0);
    EXPECT_EQ(planner["roofs"].size(), 2u);
    EXPECT_EQ(planner["obstacles"].size(), 1u);
}

TEST_F(PlannerRoofEdits, DeletingSelectsTheFirstItemOfTheSameKind) {
    Json planner = onePlanner();
    planner["roofs"].push_back(test::southRoof("roof-2", 10, 6, "pitched", 30, 30, 0));
    openWith(planner);
    selectPlannerItem(*screen, false, 1);
    // Removes the very roof that is selected, so the old index 1 would point past the end of the
    // list.
    deletePlannerItem(*screen, false, 1);
    EXPECT_EQ(screen->selected, 0);
    EXPECT_FALSE(screen->obstacle);
    EXPECT_EQ(storedPlanner()["roofs"].size(), 1u);
}

}  // namespace
}  // namespace vantero
