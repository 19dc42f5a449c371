// The 3D view's rules without the toolkit: texts of the controls, turning
// and framing, face colours, the painted frame, taps and drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "planner/depth_order.hpp"
#include "planner/scene3d_fixture.hpp"
#include "planner/scene3d_view.hpp"

namespace vantero {
namespace {

using namespace vantero::test;

// Canvas size in pixels. The framing and marker expectations below are derived from it.
constexpr double kW = 1200.0;
constexpr double kH = 820.0;

// A state over a hand-made scene; the faces keep their given labels.
struct HandScene {
    // The scene is filled through this pointer first and handed to the state in finish().
    std::shared_ptr<ShadingScene> scene = std::make_shared<ShadingScene>();
    Scene3dViewDialogState state;

    // Returns the index of the face within the scene, which scene3dFaceShare takes as well. The
    // label is set afterwards, since addSceneFace is given only points and kind.
    int add(std::vector<Vec3> points, SceneFaceKind kind, const std::string& label) {
        const int index = addSceneFace(*scene, std::move(points), kind);
        scene->faces[static_cast<std::size_t>(index)].label = label;
        return index;
    }
    // Call this once all faces are added. The reference points into this HandScene, so the object
    // has to outlive its use.
    Scene3dViewDialogState& finish() {
        finishScene(*scene);
        state.scene = scene;
        // A unit vector (0.25 + 0.75 = 1) with the sun 60° above the horizon, so frames show the
        // sun marker.
        state.sunVector = {0.0, -0.5, std::sqrt(0.75)};
        return state;
    }
};

// Opening takes two steps: the initial values first, then the scene and the module shares computed
// from them.
Scene3dViewDialogState opened(Json planner) {
    Scene3dViewDialogState state = initialScene3dViewState(std::move(planner));
    buildSceneAndSunVisibility(state);
    return state;
}

TEST(Scene3dView, ControlTexts) {
    struct DayCase {
        int day;
        const char* date;
    };
    // Days count from 1 in a year of 365 days, so 59 is 28.2. and 60 is already 1.3. For 172, the
    // months to May take 151 days, which leaves 21.6.
    for (const DayCase c : {DayCase{172, "21.6."}, {1, "1.1."}, {365, "31.12."}, {59, "28.2."}, {60, "1.3."}}) {
        EXPECT_EQ(scene3dDateText(c.day), c.date) << c.day;
    }
    EXPECT_EQ(scene3dDayLabel(172), "Datum 21.6. · Tag 172");
    struct HourCase {
        double hour;
        const char* clock;
    };
    // The fraction of the hour becomes minutes, 0.25 · 60 = 15. Minutes have two digits, while
    // hours get no leading zero.
    for (const HourCase c : {HourCase{12.25, "12:15"}, {0.0, "0:00"}, {23.75, "23:45"}, {9.5, "9:30"}}) {
        EXPECT_EQ(scene3dClockText(c.hour), c.clock) << c.hour;
    }
    EXPECT_EQ(scene3dHourLabel(10.0), "Uhrzeit 10:00 MEZ (UTC+1)");
    // The height is the arcsine of the third component: 0.5 gives 30°.
    EXPECT_EQ(scene3dSunStatement({0.0, -0.8660254037844386, 0.5}),
              "Blau: unverschattet · Rot: geometrisch abgeschattet · Sonnenhöhe 30,0°");
    // A height of exactly zero already counts as below the horizon.
    EXPECT_EQ(scene3dSunStatement({0.0, -1.0, 0.0}), "Sonne unter dem Horizont.");
    EXPECT_EQ(scene3dTitle(scene3dHousePlanner()), "3D-Dach und Verschattung");
    EXPECT_EQ(scene3dTitle(scene3dTerrainPlanner()), "3D-Gelände und Verschattung");
    Json nullTerrain = scene3dHousePlanner();
    // A key that is present but null must count as no terrain, so testing for the key alone would
    // not do.
    nullTerrain["terrain"] = nullptr;
    EXPECT_EQ(scene3dTitle(nullTerrain), "3D-Dach und Verschattung");
}

TEST(Scene3dView, OpeningValuesAndRecomputation) {
    Scene3dViewDialogState house = opened(scene3dHousePlanner());
    EXPECT_EQ(house.viewYaw, -0.5);
    EXPECT_EQ(house.viewPitch, 0.7);
    EXPECT_EQ(house.viewZoom, 1.0);
    EXPECT_EQ(house.clockHour, 12.0);
    EXPECT_EQ(house.dayOfYear, 172);
    EXPECT_FALSE(house.focusTables);
    EXPECT_FALSE(house.showShadeColours);
    ASSERT_NE(house.scene, nullptr);
    EXPECT_FALSE(house.scene->hasTerrain());
    EXPECT_EQ(house.moduleShares, (std::vector<double>{1.0, 1.0, 1.0}));

    // The depth order is built once per scene; a new hour brings a new one.
    const DepthSortTree* tree = &scene3dDepthTree(house);
    EXPECT_EQ(&scene3dDepthTree(house), tree);
    house.pickedText = "Süddach";
    // Holding the old scene keeps it alive, so the new one cannot be allocated at the same address
    // and the comparison stays meaningful.
    const auto before = house.scene;
    setScene3dHour(house, 23.0);
    EXPECT_NE(house.scene, before);
    // With the sun down, every module gets a share of 0 rather than keeping its noon value.
    EXPECT_EQ(house.moduleShares, (std::vector<double>{0.0, 0.0, 0.0}));
    // The text of the last tap survives the rebuild.
    EXPECT_EQ(house.pickedText, "Süddach");
    Scene3dFrame frame;
    buildScene3dFrame(house, kW, kH, frame);
    // Building the frame also renews the depth order, which remembers the scene it belongs to.
    EXPECT_EQ(house.depthTreeScene, house.scene);
    EXPECT_FALSE(frame.sunShown);  // the sun is below the horizon

    Scene3dViewDialogState park = opened(scene3dTerrainPlanner());
    // Focus on the tables starts switched on with a terrain, and off for the house.
    EXPECT_TRUE(park.focusTables);
    EXPECT_TRUE(park.scene->hasTerrain());
}

TEST(Scene3dView, DragTurnsWithoutWrapAndHoldsThePitch) {
    Scene3dViewDialogState state;
    dragScene3dView(state, 1000.0, 0.0);
    // Sideways movement turns by 0.008 per pixel: 1000 px give 8.
    EXPECT_DOUBLE_EQ(state.viewYaw, -0.5 + 8.0);  // beyond 2π, never wrapped
    EXPECT_DOUBLE_EQ(state.viewPitch, 0.7);
    dragScene3dView(state, 0.0, -100.0);
    // Upward movement is negative and raises the pitch by 0.005 per pixel: 0.7 + 0.5 = 1.2.
    EXPECT_DOUBLE_EQ(state.viewPitch, 1.2);
    dragScene3dView(state, 0.0, -1000.0);
    // 1.2 + 5 would be 6.2, so the upper limit of 1.5 applies.
    EXPECT_DOUBLE_EQ(state.viewPitch, 1.5);
    dragScene3dView(state, -10.0, 5000.0);
    // 1.5 − 25 falls far below the lower limit of 0.15. The yaw in the same drag is not affected
    // by that limit.
    EXPECT_DOUBLE_EQ(state.viewPitch, 0.15);
    EXPECT_DOUBLE_EQ(state.viewYaw, 7.5 - 0.08);
}

TEST(Scene3dView, TurnFramingAndNorthArrow) {
    // The depth is the dot product with the view vector.
    const Vec3 p{3.0, -2.0, 5.0};
    const ViewPoint v = rotateToView(p, -0.5, 0.7);
    EXPECT_NEAR(v.depth, dotVec3(p, scene3dViewVector(-0.5, 0.7)), 1e-12);
    // The turn is x · cos(yaw) − y · sin(yaw); with y = −2 the second term becomes positive.
    EXPECT_NEAR(v.x, 3.0 * std::cos(-0.5) + 2.0 * std::sin(-0.5), 1e-12);

    HandScene hand;
    hand.add(horizontalQuad(0, 0, 10, 4, 0), SceneFaceKind::roof, "Dach");
    Scene3dViewDialogState& state = hand.finish();
    // Without yaw the roof's 10 m side lies parallel to the canvas width, which makes the expected
    // pixels easy to derive.
    state.viewYaw = 0.0;
    Scene3dFrame frame;
    buildScene3dFrame(state, kW, kH, frame);
    ASSERT_FALSE(frame.empty);
    EXPECT_DOUBLE_EQ(frame.northFrom.x, 50.0);
    EXPECT_NEAR(frame.northTo.x, 50.0, 1e-12);  // straight down the canvas
    EXPECT_GT(frame.northTo.y, kH - 40.0);
    // The 10 m wide roof fills the width less 100 pixels, centred.
    const Scene3dFraming framing = frameScene3dView(state, kW, kH);
    // (1200 − 100) / 10 = 110 px per metre. The 4 m side then needs at most 440 px, so the width
    // decides the scale.
    EXPECT_NEAR(framing.scale, 110.0, 1e-9);
    EXPECT_NEAR(framing.screenPoint({0, 0, 0}).x, 50.0, 1e-9);
    EXPECT_NEAR(framing.screenPoint({10, 0, 0}).x, kW - 50.0, 1e-9);
    state.viewZoom = 2.0;
    // Zoom multiplies the fitted scale, so the view may grow beyond the canvas.
    EXPECT_NEAR(frameScene3dView(state, kW, kH).scale, 220.0, 1e-9);
    // The sun marker's line runs from the sun the way the light falls.
    EXPECT_TRUE(frame.sunShown);
    EXPECT_DOUBLE_EQ(frame.sunCentre.x, kW - 65.0);
    EXPECT_DOUBLE_EQ(frame.sunCentre.y, 65.0);
}

TEST(Scene3dView, FocusFramesTheModulesOverTheTerrain) {
    Scene3dViewDialogState state = opened(scene3dTerrainPlanner());
    // Measures how many pixels wide the modules lie on the canvas under the given framing.
    const auto modulesSpan = [&](const Scene3dFraming& f) {
        double minX = 1e9, maxX = -1e9;
        for (int index : state.scene->moduleFaces) {
            for (const Vec3& p : state.scene->faces[static_cast<std::size_t>(index)].points) {
                minX = std::min(minX, f.screenPoint(p).x);
                maxX = std::max(maxX, f.screenPoint(p).x);
            }
        }
        return maxX - minX;
    };
    const Scene3dFraming focused = frameScene3dView(state, kW, kH);
    // Only the flag changes; the same scene is then framed by all of its faces.
    state.focusTables = false;
    const Scene3dFraming whole = frameScene3dView(state, kW, kH);
    EXPECT_GT(focused.scale, 5.0 * whole.scale);
    // The focused modules still keep the 100 px margin; the small addition allows for rounding.
    EXPECT_LE(modulesSpan(focused), kW - 100.0 + 1e-6);
    EXPECT_LT(modulesSpan(whole), 200.0);
    // Terrain reaches far beyond the canvas when focused.
    const Point2 corner = focused.screenPoint(state.scene->faces[0].points[0]);
    // Which edge the corner crosses depends on the yaw, so leaving the canvas on one side is
    // enough.
    EXPECT_TRUE(corner.x < 0 || corner.x > kW || corner.y < 0 || corner.y > kH);
}

TEST(Scene3dView, FaceColours) {
    const SceneFace flatGround = initSceneFace(horizontalQuad(0, 0, 1, 1, 0), SceneFaceKind::terrain, "Gelände", -1);
    // t = 0.866 · 0.45 + 0.55 = 0.9397 between #6D8060 and #BECAA0.
    EXPECT_EQ(scene3dFaceColour(flatGround, 1.0, false), (Rgb{185, 198, 156}));
    const SceneFace module = initSceneFace(horizontalQuad(0, 0, 1, 1, 0), SceneFaceKind::module, "M", 0, 0);
    EXPECT_EQ(scene3dFaceColour(module, 0.0, true), (Rgb{0xCC, 0x55, 0x3F}));
    EXPECT_EQ(scene3dFaceColour(module, 1.0, true), (Rgb{0x22, 0x65, 0xA0}));
    // Halfway between the two colours, per channel: (204 + 34) / 2 = 119, (85 + 101) / 2 = 93, and
    // 111.5 is rounded up to 112.
    EXPECT_EQ(scene3dFaceColour(module, 0.5, true), (Rgb{119, 93, 112}));
    // With shade colours off, the share has no influence on a module's fill.
    EXPECT_EQ(scene3dFaceColour(module, 0.5, false), (Rgb{0x10, 0x12, 0x14}));
    struct Case {
        SceneFaceKind kind;
        Rgb colour;
    };
    // These kinds have one fixed fill each when fully lit.
    for (const Case c : {Case{SceneFaceKind::roof, {0xB9, 0xB8, 0xAD}}, {SceneFaceKind::obstacle, {0x8C, 0x77, 0x5D}},
                         {SceneFaceKind::wall, {0xD6, 0xD9, 0xDB}}}) {
        EXPECT_EQ(scene3dFaceColour(initSceneFace(horizontalQuad(0, 0, 1, 1, 0), c.kind, "x", 0), 1.0, false), c.colour);
    }
}

TEST(Scene3dView, TapNamesTheFrontMostFace) {
    HandScene hand;
    hand.add(horizontalQuad(0, 0, 4, 4, 0), SceneFaceKind::roof, "Unten");
    // Overlaps the roof between 2 and 4 in both directions, one metre above it.
    hand.add(horizontalQuad(2, 2, 6, 6, 1), SceneFaceKind::obstacle, "Oben");
    Scene3dViewDialogState& state = hand.finish();
    // Close to a view from straight above, so the raised face covers the overlap with hardly any
    // sideways shift.
    state.viewPitch = 1.5;
    Scene3dFrame frame;
    // Has to run before the taps: it fills the state's hit list, and a pick receives only the
    // state and a canvas position.
    buildScene3dFrame(state, kW, kH, frame);
    const Scene3dFraming f = frameScene3dView(state, kW, kH);
    const auto tap = [&](double x, double y) {
        // The height is chosen to match the face expected at that spot, so the projected point
        // lies on it.
        const Point2 s = f.screenPoint({x, y, x > 2 && y > 2 ? 1.0 : 0.0});
        pickScene3dFace(state, s.x, s.y);
        return state.pickedText;
    };
    EXPECT_EQ(tap(3, 3), "Oben");  // both hold the point; the upper is painted last
    EXPECT_EQ(tap(1, 1), "Unten");
    pickScene3dFace(state, 2.0, 2.0);  // inside the canvas margin: nothing there
    // A tap on nothing clears the name left by the tap before.
    EXPECT_EQ(state.pickedText, "");
}

TEST(Scene3dView, ModulesWithAndWithoutShadeColours) {
    HandScene hand;
    const int module = hand.add(horizontalQuad(0, 0, 2, 1, 0.5), SceneFaceKind::module, "Süddach · 1");
    Scene3dViewDialogState& state = hand.finish();
    state.viewPitch = 1.5;
    Scene3dFrame frame;
    buildScene3dFrame(state, kW, kH, frame);
    ASSERT_EQ(frame.items.size(), 1u);
    EXPECT_TRUE(frame.items[0].module);
    EXPECT_EQ(frame.items[0].fill, (Rgb{0x10, 0x12, 0x14}));
    // Cell lines are drawn on the plain dark modules; the shade colours below replace them.
    EXPECT_GT(frame.items[0].lineCount, 0u);

    // Without an entry in moduleShares the module counts as fully lit.
    state.showShadeColours = true;
    buildScene3dFrame(state, kW, kH, frame);
    EXPECT_EQ(frame.items[0].fill, (Rgb{0x22, 0x65, 0xA0}));
    EXPECT_EQ(frame.items[0].lineCount, 0u);
    // The frame is reused, so this also shows that a rebuild removes the lines of the previous
    // one.
    EXPECT_TRUE(frame.lines.empty());
    // The middle of the 2 by 1 module at its height of 0.5, well away from its edges.
    const Point2 centre = frameScene3dView(state, kW, kH).screenPoint({1.0, 0.5, 0.5});
    pickScene3dFace(state, centre.x, centre.y);
    EXPECT_EQ(state.pickedText, "Süddach · 1 · Direktstrahlung 100 % sichtbar");

    state.moduleShares = {0.25};
    EXPECT_EQ(scene3dFaceShare(state, module), 0.25);
    buildScene3dFrame(state, kW, kH, frame);
    // The share is the weight from red towards blue, so 0.25 stays closer to red.
    EXPECT_EQ(frame.items[0].fill, blendRgb({0xCC, 0x55, 0x3F}, {0x22, 0x65, 0xA0}, 0.25));
    pickScene3dFace(state, centre.x, centre.y);
    EXPECT_EQ(state.pickedText, "Süddach · 1 · Direktstrahlung 25 % sichtbar");
}

TEST(Scene3dView, SplitModuleSharesItsCellLines) {
    HandScene hand;
    // The wall comes first, so its plane x = 1 splits the module behind it.
    hand.add({{1, -1, 0}, {1, 2, 0}, {1, 2, 2}, {1, -1, 2}}, SceneFaceKind::wall, "Wand");
    // Reaches from x = 0 to x = 2, so the wall's plane cuts it into two halves.
    hand.add(horizontalQuad(0, 0, 2, 1, 0.5), SceneFaceKind::module, "Modul");
    Scene3dViewDialogState& state = hand.finish();
    Scene3dFrame frame;
    buildScene3dFrame(state, kW, kH, frame);
    // These pointers refer into frame.items and hold only until the frame is built again.
    std::vector<const Scene3dDrawItem*> pieces;
    for (const Scene3dDrawItem& item : frame.items) {
        if (item.module) pieces.push_back(&item);
    }
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_GT(pieces[0]->lineCount, 0u);
    // Both halves name the same range of lines, so the cell grid is not computed per piece.
    EXPECT_EQ(pieces[0]->lineBegin, pieces[1]->lineBegin);
    EXPECT_EQ(pieces[0]->lineCount, pieces[1]->lineCount);
    EXPECT_EQ(frame.lines.size(), pieces[0]->lineCount);  // computed once for the face
    // Every painted polygon is in the hit list, in painting order.
    ASSERT_EQ(state.hitList.size(), frame.items.size());
    // The order matters: where several polygons hold a point, the later entry is the one on top.
    for (std::size_t i = 0; i < frame.items.size(); ++i) EXPECT_EQ(state.hitList.faces[i], frame.items[i].face);
}

TEST(Scene3dView, SceneWithoutFacesPaintsOnlyTheBackground) {
    HandScene hand;
    Scene3dViewDialogState& state = hand.finish();
    Scene3dFrame frame;
    buildScene3dFrame(state, kW, kH, frame);
    EXPECT_TRUE(frame.empty);
    EXPECT_TRUE(frame.items.empty());
    EXPECT_EQ(state.hitList.size(), 0u);
    // Even the middle of the canvas gives no hit, as the hit list is empty.
    pickScene3dFace(state, 600, 400);
    EXPECT_EQ(state.pickedText, "");

    // The scene pointer is null here, so the build has to stop before it looks at any faces.
    Scene3dViewDialogState none;  // not even a scene
    buildScene3dFrame(none, kW, kH, frame);
    EXPECT_TRUE(frame.empty);
}

TEST(Scene3dView, PathContainsIsEvenOdd) {
    const std::vector<Point2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pathContains(square.data(), square.size(), 5, 5));
    EXPECT_FALSE(pathContains(square.data(), square.size(), 15, 5));
    // Two points enclose no area, so fewer than three corners never contain a point.
    EXPECT_FALSE(pathContains(square.data(), 2, 5, 5));
}

}  // namespace
}  // namespace vantero
