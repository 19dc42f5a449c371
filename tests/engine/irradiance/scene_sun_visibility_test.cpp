/*
 * Checks what buildSceneAndSunVisibility leaves in the dialog state: the sun vector, the scene and
 * the share of each module that the sun reaches. Each test sets day, hour and planner, builds, and
 * reads the state back; calling it again on the same state stands for a changed hour or planner.
 * The sun is stored before the scene is built, so a failing build leaves the new sun beside the
 * old scene and shares.
 */
#include <gtest/gtest.h>

#include "engine/irradiance/scene_sun_visibility.hpp"
#include "engine/irradiance/sun_position.hpp"
#include "scene_fixture.hpp"

namespace vantero {
namespace {

using namespace vantero::test;

// One flat module 2 × 1 m at 0.15 m on a level area, and optionally a thin
// slab 5 m up placed so that its shadow under this sun covers the sample
// point at (0.5, 0.25) only.
Json viewPlanner(const Vec3* sun) {
    Json roof = roofWithModules("Feld", {{0, 0}, {6, 0}, {6, 4}, {0, 4}}, "flat", {{{0, 0, 2, 1}}});
    Json obstacles = Json::array();
    if (sun != nullptr) {
        // 4.95 m is the middle of the slab, which reaches from 4.9 to 5.0 m, and 0.15 m is the
        // module's height. Climbing 4.8 m along the ray shifts it sideways by 4.8 × x / z: a sun
        // with x 0.6 and z 0.8 puts the slab's centre 3.6 m east of the sample point.
        const double lift = 4.95 - 0.15;
        const double sx = 0.5 + lift * sun->x / sun->z;
        const double sy = 0.25 + lift * sun->y / sun->z;
        obstacles.push_back(obstacleRecord({{sx - 0.2, sy - 0.2}, {sx + 0.2, sy - 0.2}, {sx + 0.2, sy + 0.2}, {sx - 0.2, sy + 0.2}},
                                           0.1, 4.9));
    }
    return plannerWith(Json::array({roof}), obstacles);
}

TEST(SceneSunVisibility, ViewHourIsStandardTimeAllYear) {
    Scene3dViewDialogState state;
    state.dayOfYear = 172;
    state.clockHour = 12.0;
    state.planner = viewPlanner(nullptr);
    buildSceneAndSunVisibility(state);
    // Hour 12 of the view is 13 o'clock on a summer clock (UTC+2).
    const double omega = clockHourAngle(172, 13.0, 0.0, 2.0, kOrigin.lng);
    const SunVector expected = sunVector(kOrigin.lat, solarDeclination(172), omega);
    EXPECT_NEAR(state.sunVector.x, expected.east, 1e-12);
    EXPECT_NEAR(state.sunVector.y, expected.north, 1e-12);
    EXPECT_NEAR(state.sunVector.z, expected.up, 1e-12);
    ASSERT_NE(state.scene, nullptr);
    ASSERT_EQ(state.moduleShares.size(), 1u);
    EXPECT_EQ(state.moduleShares[0], 1.0);
}

TEST(SceneSunVisibility, QuarterStepsByDayAndZeroAtNight) {
    Scene3dViewDialogState state;
    state.dayOfYear = 100;
    state.clockHour = 14.5;
    const Vec3 sun = viewSunVector(100, kOrigin.lat, kOrigin.lng, 14.5);
    // viewPlanner divides by sun.z, so the sun must stand clearly above the horizon; a low one
    // would push the slab far away.
    ASSERT_GT(sun.z, 0.3);
    state.planner = viewPlanner(&sun);
    buildSceneAndSunVisibility(state);
    ASSERT_EQ(state.moduleShares.size(), 1u);
    // One shaded sample point costs a quarter. 0.75 is exact in binary, so no tolerance is needed.
    EXPECT_EQ(state.moduleShares[0], 0.75);

    state.clockHour = 23.0;
    buildSceneAndSunVisibility(state);
    EXPECT_LT(state.sunVector.z, 0.0);
    EXPECT_EQ(state.moduleShares[0], 0.0);
}

TEST(SceneSunVisibility, FailedBuildKeepsTheSceneButStoresTheSun) {
    Scene3dViewDialogState state;
    state.planner = viewPlanner(nullptr);
    buildSceneAndSunVisibility(state);
    const std::shared_ptr<const ShadingScene> before = state.scene;
    const Vec3 sunBefore = state.sunVector;

    state.clockHour = 9.0;
    // The second corner of the only module loses a coordinate, so the build throws after the 9
    // o'clock sun has been stored.
    state.planner["roofs"][0]["result"]["latlngs"][0][1] = Json::array({1.0});
    EXPECT_EQ(messageOf([&] { buildSceneAndSunVisibility(state); }), "Koordinatenpaar erforderlich.");
    EXPECT_NE(state.sunVector.x, sunBefore.x);
    EXPECT_EQ(state.scene, before);
    EXPECT_EQ(state.moduleShares.size(), 1u);

    state.planner["roofs"] = Json::array();
    EXPECT_EQ(messageOf([&] { buildSceneAndSunVisibility(state); }), "Zuerst Dachflächen erfassen.");
    EXPECT_EQ(state.scene, before);
    // Without roofs the sun is taken at 0° N 0° E.
    EXPECT_NEAR(state.sunVector.z, viewSunVector(state.dayOfYear, 0.0, 0.0, 9.0).z, 1e-15);
}

}  // namespace
}  // namespace vantero
