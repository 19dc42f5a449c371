// Dormer faces from a drawn outline: gable halves with their directions,
// identifiers and numbers, limits, the height estimate and stale manual
// layouts.
#include <gtest/gtest.h>

#include <cmath>

#include "document/format_error.hpp"
#include "layout/layout_stamp.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/dormer_creation.hpp"

namespace vantero {
namespace {

using test::basePlanner;
using test::messageOf;
using test::rectangle;
using test::southRoof;

// A 10 m wide south roof, 6 m up the slope at 30°.
Json mainPlanner() {
    Json planner = basePlanner();
    planner["roofs"].push_back(southRoof("roof-1", 10, 6));
    return planner;
}

// 4 m along the front (east), 3 m deep, inside the main roof.
Json dormerOutline() { return rectangle(3, 1, 7, 4); }

// East coordinates of a face's vertices around the main roof's origin.
std::vector<double> eastOf(const Json& polygon) {
    // Projecting around the same origin gives x in metres east. The values stay in vertex order,
    // so an edge index of the polygon can also index this list.
    const LocalProjection projection = initLocalProjection(test::kOrigin);
    std::vector<double> out;
    for (const Json& point : polygon) out.push_back(projectToLocal(projection, point).x);
    return out;
}

// Azimuths count from south as 0, with west at 90 and east at −90. The left half looks to front +
// 90 and the right half to front − 90, both brought back into the range from −180 up to but not
// including 180. A west front gives 90 + 90 = 180, which is expected as −180; a north front gives
// −180 − 90 = −270, expected as 90.
TEST(CreateDormer, GableHalvesLookToBothSidesOfTheFront) {
    const struct Case {
        const char* name;
        double front;
        double left, right;
    } cases[] = {
        {"south front", 0, 90, -90},
        {"west front", 90, -180, 0},
        {"north front", -180, -90, 90},
    };
    for (const Case& c : cases) {
        const Json planner = createDormer(mainPlanner(), 0, dormerOutline(), "gable", c.front, 0.3, 30);
        const Json& roofs = planner["roofs"];
        // One main roof plus two halves. The assertion stops the test before indices 1 and 2 are
        // read from a shorter list.
        ASSERT_EQ(roofs.size(), 3u) << c.name;
        EXPECT_EQ(roofs[1]["name"], Json("Satteldachgaube 1 · links")) << c.name;
        EXPECT_EQ(roofs[2]["name"], Json("Satteldachgaube 1 · rechts")) << c.name;
        EXPECT_NEAR(readNumber(roofs[1]["azimuth"]), c.left, 1e-9) << c.name;
        EXPECT_NEAR(readNumber(roofs[2]["azimuth"]), c.right, 1e-9) << c.name;
        // The shared group id is what ties the two halves together as one dormer, so it has to be
        // a string and the same in both faces.
        EXPECT_TRUE(roofs[1]["roofGroup"].is_string()) << c.name;
        EXPECT_EQ(roofs[1]["roofGroup"], roofs[2]["roofGroup"]) << c.name;
        EXPECT_EQ(planner["layoutReady"], Json(false)) << c.name;
    }
}

// The outline runs from 3 m to 7 m east, so a south gable is cut at 5 m into halves from 3 to 5
// and from 5 to 7, each 2 m wide.
TEST(CreateDormer, SouthGableIsCutIntoTwoHalvesWithTheRidgeOnTheMiddleEdge) {
    const Json planner = createDormer(mainPlanner(), 0, dormerOutline(), "gable", 0, 0.3, 30);
    for (std::size_t i : {1u, 2u}) {
        const Json& half = planner["roofs"][i];
        const std::vector<double> east = eastOf(half["polygon"]);
        ASSERT_EQ(east.size(), 4u);
        const double lo = *std::min_element(east.begin(), east.end());
        const double hi = *std::max_element(east.begin(), east.end());
        EXPECT_NEAR(hi - lo, 2.0, 1e-6) << i;
        // ridgeEdge names an edge by the index of its first vertex; the edge ends at the next
        // vertex, and the modulo wraps from the last corner to the first. Both ends must lie at 5
        // m east: an edge running across the half would have one end at 3 m or 7 m.
        const auto ridge = half["ridgeEdge"].get<std::size_t>();
        EXPECT_NEAR(east[ridge], 5.0, 1e-6) << i;
        EXPECT_NEAR(east[(ridge + 1) % 4], 5.0, 1e-6) << i;
        EXPECT_EQ(half["parentRoofId"], Json("roof-1"));
        EXPECT_EQ(half["mounting"], Json("pitched"));
        EXPECT_EQ(half["roofTilt"], Json(30.0));
        EXPECT_EQ(half["tiltSource"], Json("manual"));
        EXPECT_EQ(half["heightConfirmed"], Json(false));
    }
}

// The expected ids follow from taking the lowest free number, first for a group and then for the
// faces. The main roof without an id becomes roof-1, the group takes roof-2 and the shed roof-3. A
// shed does not store its group, so roof-2 is free again for the second shed, whose face then
// skips roof-3 and becomes roof-4.
TEST(CreateDormer, IdentifiersSkipUsedNumbersAndDormersAreCountedByFace) {
    Json planner = mainPlanner();
    planner["roofs"][0].erase("id");
    planner = createDormer(planner, 0, rectangle(1, 1, 3, 2), "shed", 0, 0.3, 20);
    const Json& roofs = planner["roofs"];
    EXPECT_EQ(roofs[0]["id"], Json("roof-1"));
    EXPECT_EQ(roofs[1]["id"], Json("roof-3"));
    EXPECT_FALSE(isPresent(roofs[1], "roofGroup"));
    planner = createDormer(planner, 0, rectangle(6, 1, 8, 2), "shed", 0, 0.3, 20);
    EXPECT_EQ(planner["roofs"][2]["id"], Json("roof-4"));
    EXPECT_EQ(planner["roofs"][2]["name"], Json("Schleppgaube 2"));

    // A gable stores its group, so roof-2 stays used from here on and the later shed cannot get
    // it.
    Json gable = createDormer(mainPlanner(), 0, rectangle(1, 1, 3, 3), "gable", 0, 0.3, 30);
    EXPECT_EQ(gable["roofs"][1]["roofGroup"], Json("roof-2"));
    EXPECT_EQ(gable["roofs"][1]["id"], Json("roof-3"));
    EXPECT_EQ(gable["roofs"][2]["id"], Json("roof-4"));
    gable = createDormer(gable, 0, rectangle(6, 1, 8, 2), "shed", 0, 0.3, 20);
    // The number in a name counts dormer faces of whatever kind: the gable's two halves come
    // first, so this shed is number 3 although it is the second dormer.
    EXPECT_EQ(gable["roofs"][3]["name"], Json("Schleppgaube 3"));
    // The group id takes roof-5, the face roof-6.
    EXPECT_EQ(gable["roofs"][3]["id"], Json("roof-6"));
}

// The limit counts faces, not dormers. With 19 roofs a shed brings the list to exactly 20, which
// is allowed, while a gable would bring it to 21.
TEST(CreateDormer, NineteenRoofsLeaveRoomForAShedButNotForAGable) {
    Json planner = mainPlanner();
    // Adds roof-2 to roof-19 behind roof-1, with an offset that grows with i.
    for (int i = 1; i < 19; ++i) planner["roofs"].push_back(southRoof("roof-" + std::to_string(i + 1), 5, 4, "pitched", 30, 20.0 * i, 0));
    ASSERT_EQ(planner["roofs"].size(), 19u);
    EXPECT_EQ(createDormer(planner, 0, dormerOutline(), "shed", 0, 0.3, 20)["roofs"].size(), 20u);
    EXPECT_EQ(messageOf([&] { createDormer(planner, 0, dormerOutline(), "gable", 0, 0.3, 30); }),
              "Höchstens 20 Dachflächen einschließlich Gauben.");
}

// Each case spoils one argument and keeps the others valid, so the message shows which check
// refused. The numeric cases lie just outside their ranges, such as a clearance of 6 against a
// limit of 5.
TEST(CreateDormer, RefusalsLeaveThePlannerAsItWas) {
    // Index 1 of this planner is the shed itself. The outline drawn on it later also lies inside
    // the main roof, so the choice of parent is the reason left for a refusal.
    const Json onDormer = createDormer(mainPlanner(), 0, dormerOutline(), "shed", 0, 0.3, 20);
    const struct Case {
        const char* name;
        Json planner;
        std::int64_t parent;
        Json outline;
        const char* kind;
        double azimuth, clearance, tilt;
        const char* message;
    } cases[] = {
        {"unknown kind", mainPlanner(), 0, dormerOutline(), "model", 0, 0.3, 20, "Gaubenform unbekannt."},
        {"tilt", mainPlanner(), 0, dormerOutline(), "shed", 0, 0.3, 80,
         "Gaubenneigung: gültige Zahl von 0 bis 75 erforderlich."},
        {"clearance", mainPlanner(), 0, dormerOutline(), "shed", 0, 6, 20,
         "Abstand zur Gaube: gültige Zahl von 0 bis 5 erforderlich."},
        {"no main roof", mainPlanner(), 3, dormerOutline(), "shed", 0, 0.3, 20, "Zuerst eine Hauptdachfläche auswählen."},
        {"dormer on a dormer", onDormer, 1, rectangle(3.5, 1.5, 4.5, 2.5), "shed", 0, 0.3, 20,
         "Gauben auf Gauben werden nicht unterstützt."},
        {"outside the roof", mainPlanner(), 0, rectangle(8, 1, 12, 4), "shed", 0, 0.3, 20,
         "Gaube vollständig innerhalb der gewählten Hauptdachfläche zeichnen."},
        {"azimuth", mainPlanner(), 0, dormerOutline(), "shed", 190, 0.3, 20,
         "Gaubenausrichtung: gültige Zahl von −180 bis 180 erforderlich."},
    };
    for (const Case& c : cases) {
        // The canonical text taken before the call is compared again afterwards, so even a partial
        // change made ahead of the throw would show.
        const std::string before = canonicalJson(c.planner);
        EXPECT_EQ(messageOf([&] { createDormer(c.planner, c.parent, c.outline, c.kind, c.azimuth, c.clearance, c.tilt); }),
                  c.message)
            << c.name;
        EXPECT_EQ(canonicalJson(c.planner), before) << c.name;
    }
}

// A flat dormer ignores the tilt of 12 passed in: its tilt is 0 and the source is the mounting,
// not a manual entry.
TEST(CreateDormer, FlatDormerSitsOnTheHighestPointOfTheMainRoofUnderItsCorners) {
    const Json planner = createDormer(mainPlanner(), 0, dormerOutline(), "flat", 0, 0.5, 12);
    const Json& face = planner["roofs"][1];
    EXPECT_EQ(face["mounting"], Json("flat"));
    EXPECT_EQ(face["roofTilt"], Json(0.0));
    EXPECT_EQ(face["tiltSource"], Json("mounting"));
    EXPECT_EQ(face["parentClearanceM"], Json(0.5));
    // The main roof rises tan 30° per metre north of its eave at 0 m; the
    // dormer's back corners are 4 m north.
    const double top = 4.0 * std::tan(30.0 * std::numbers::pi / 180.0);
    // The height is rounded up to whole centimetres: 4 · tan 30° is about 2.3094 m, so 2.31 is
    // expected. Rounding down to 2.30 would sink the base below the roof. The clearance of 0.5 m
    // is kept in its own field and is not added here, or the upper bound would fail.
    const double base = readNumber(face["baseHeightM"]);
    EXPECT_GE(base, top - 1e-9);
    EXPECT_LT(base, top + 0.01);
    EXPECT_NEAR(base * 100.0, std::round(base * 100.0), 1e-9);
}

TEST(CreateDormer, TheMainRoofLosesItsManualLayoutOthersKeepTheirs) {
    Json planner = mainPlanner();
    planner["roofs"].push_back(southRoof("roof-2", 5, 4, "pitched", 30, 20, 0));
    // Both roofs start with a layout stamped from their own current state, so a difference
    // afterwards comes from creating the dormer.
    for (Json& roof : planner["roofs"])
        roof["manualLayout"] = Json{{"stamp", computeLayoutStamp(roof, planner)}, {"orientation", "portrait"},
                                    {"modules", Json::array()}};
    // New faces are appended at the end, so indices 0 and 1 still mean the parent and its
    // neighbour.
    const Json after = createDormer(planner, 0, dormerOutline(), "shed", 0, 0.3, 20);
    EXPECT_FALSE(isPresent(after["roofs"][0], "manualLayout"));
    EXPECT_TRUE(isPresent(after["roofs"][1], "manualLayout"));
}

// The dialog takes its first azimuth from the roof and its first tilt from the shed, the kind it
// starts with.
TEST(DormerDialogState, KindChoiceResetsTheTiltAndTheAnswerNeedsEveryValueInRange) {
    Json roof = southRoof("roof-1", 10, 6);
    roof["azimuth"] = 25;
    DormerDialogState state = initDormerDialogState(roof);
    EXPECT_EQ(state.azimuth, 25.0);
    EXPECT_EQ(state.tilt, 20.0);
    EXPECT_TRUE(dormerAnswerReady(state));
    // The shed stands last on purpose: the answer compared at the end expects that kind and its
    // tilt of 20.
    for (const auto& [kind, tilt] : {std::pair{"flat", 12.0}, {"gable", 30.0}, {"shed", 20.0}}) {
        chooseDormerKind(state, kind);
        EXPECT_EQ(state.tilt, tilt) << kind;
    }
    // An empty value blocks the answer just as one out of range does. The limits themselves are
    // accepted, as 5.0 and 180 show below, while −181 is refused.
    state.clearance.reset();
    EXPECT_FALSE(dormerAnswerReady(state));
    state.clearance = 5.0;
    state.azimuth = -181;
    EXPECT_FALSE(dormerAnswerReady(state));
    state.azimuth = 180;
    EXPECT_TRUE(dormerAnswerReady(state));
    EXPECT_EQ(dormerAnswer(state), (Json{{"kind", "shed"}, {"tilt", 20.0}, {"azimuth", 180.0}, {"clearance", 5.0}}));
}

}  // namespace
}  // namespace vantero
