#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/irradiance/view_factors.hpp"
#include "scene_fixture.hpp"

namespace vantero {
namespace {

using namespace vantero::test;

constexpr double kDeg = std::numbers::pi / 180.0;

TEST(HemisphereDirections, FiveHundredSeventySixUnitDirectionsRingByRing) {
    for (const bool upper : {true, false}) {
        const std::vector<Vec3> d = hemisphereDirections(upper, 0.5);
        ASSERT_EQ(d.size(), 576u);
        for (const Vec3& v : d) {
            EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0, 1e-12);
            EXPECT_LE(std::fabs(v.z), 0.5);
            EXPECT_EQ(v.z > 0, upper);
        }
        // Ring k holds directions 48k … 48k + 47 at height (k + 0.5) / 12 · c.
        EXPECT_DOUBLE_EQ(std::fabs(d[0].z), 0.5 / 12 * 0.5);
        EXPECT_DOUBLE_EQ(std::fabs(d[47].z), 0.5 / 12 * 0.5);
        EXPECT_DOUBLE_EQ(std::fabs(d[575].z), 11.5 / 12 * 0.5);
    }
    // Σ|z| over the set is 48 · Σ (k + 0.5) / 12 = 288: the cosine weights of
    // the directions add up to π over 576 equal solid angles of 2π / 576.
    double sum = 0.0;
    for (const Vec3& v : hemisphereDirections()) sum += v.z;
    EXPECT_NEAR(sum, 288.0, 1e-9);
}

TEST(ObstructedSkyView, FreeFacesSeeTheirShareOfTheSkyExactly) {
    ShadingScene empty;  // no triangle tree at all
    for (const double beta : {0.0, 10.0, 35.0, 60.0, 90.0, 120.0, 170.0}) {
        const Vec3 n{std::sin(beta * kDeg), 0.0, std::cos(beta * kDeg)};
        EXPECT_EQ(obstructedSkyView(empty, {0, 0, 0}, n), (1.0 + n.z) / 2.0) << beta;
    }
    EXPECT_EQ(obstructedSkyView(empty, {0, 0, 0}, {0, 0, 1}), 1.0);
    EXPECT_EQ(obstructedSkyView(empty, {0, 0, 0}, {0, 0, -1}), 0.0);

    // The face itself left out; anything above blocks the sky.
    ShadingScene scene;
    const int module = addSceneFace(scene, horizontalQuad(0, 0, 1, 1, 0.0), SceneFaceKind::module);
    finishScene(scene);
    EXPECT_EQ(obstructedSkyView(scene, {0.5, 0.5, 0.0}, {0, 0, 1}, module), 1.0);
    ShadingScene covered;
    const int low = addSceneFace(covered, horizontalQuad(0, 0, 1, 1, 0.0), SceneFaceKind::module);
    addSceneFace(covered, horizontalQuad(-1e4, -1e4, 1e4, 1e4, 3.0));
    finishScene(covered);
    EXPECT_EQ(obstructedSkyView(covered, {0.5, 0.5, 0.0}, {0, 0, 1}, low), 0.0);
}

TEST(ObstructedSkyView, LongWallMatchesTheAnalyticViewFactor) {
    // A horizontal point 10 m from an endless wall 10 m high (elevation 45°):
    // the sky view factor of an infinitely long obstruction is
    // (1 + cos α) / 2 (crossed-strings rule) = 0.853553.
    ShadingScene scene;
    addSceneFace(scene, {{-5000, 10, 0}, {5000, 10, 0}, {5000, 10, 10}, {-5000, 10, 10}}, SceneFaceKind::wall);
    finishScene(scene);
    EXPECT_NEAR(obstructedSkyView(scene, {0, 0, 0}, {0, 0, 1}), (1 + std::cos(45 * kDeg)) / 2, 0.01);
}

TEST(SampleGroundPoints, StratifiedPicksFollowTheWeights) {
    ShadingScene empty;
    const Vec3 up{0, 0, 1};
    const std::vector<WeightedGroundRecord> records{{{1, 0, 0.002}, up, 1.0}, {{2, 0, 0.002}, up, 3.0}};
    const ShadingSamplePoints set = sampleGroundPoints(empty, records);
    ASSERT_EQ(set.points.size(), 256u);
    ASSERT_EQ(set.normals.size(), 256u);
    // Targets (k + 0.5) / 256 · 4 up to 1 take the first record: k ≤ 63.
    EXPECT_DOUBLE_EQ(set.points[63].x, 1.0);
    EXPECT_DOUBLE_EQ(set.points[64].x, 2.0);
    EXPECT_DOUBLE_EQ(set.points[255].x, 2.0);
    EXPECT_DOUBLE_EQ(set.viewWeight, 4.0);
    EXPECT_DOUBLE_EQ(set.diffuseValue, 4.0);  // every point sees the whole sky

    const ShadingSamplePoints none =
        sampleGroundPoints(empty, {{{1, 0, 0}, up, 0.0}, {{2, 0, 0}, up, 0.0}});
    EXPECT_TRUE(none.points.empty());
    EXPECT_TRUE(none.normals.empty());
    EXPECT_EQ(none.viewWeight, 0.0);
    EXPECT_EQ(none.diffuseValue, 0.0);
    EXPECT_TRUE(sampleGroundPoints(empty, {}).points.empty());
}

TEST(GroundDirectShare, SunlitShareOfTheGroundPoints) {
    ShadingScene scene;
    addSceneFace(scene, horizontalQuad(-1, -1, 0.5, 1, 2.0));  // roof over the west point
    finishScene(scene);
    ShadingSamplePoints level;
    level.viewWeight = 0.4;
    level.points = {{0, 0, 0.002}, {1, 0, 0.002}};
    EXPECT_DOUBLE_EQ(groundDirectShare(level, scene, {0, 0, 1}), 0.4 * 1.0 / 2);
    EXPECT_EQ(groundDirectShare(level, scene, {0, 0.8, -0.6}), 0.0);
    EXPECT_EQ(groundDirectShare(level, scene, {1, 0, 0}), 0.0);
    EXPECT_EQ(groundDirectShare(ShadingSamplePoints{}, scene, {0, 0, 1}), 0.0);

    // A slope turned to the sun gets more than the horizontal: n · s / s_z.
    ShadingSamplePoints slope = level;
    const Vec3 n{std::sin(20 * kDeg), 0, std::cos(20 * kDeg)};
    slope.normals = {n, n};
    const Vec3 sun{std::sin(40 * kDeg), 0, std::cos(40 * kDeg)};
    // Both points free: 0.4 · 2 · cos 20° / cos 40° / 2.
    EXPECT_NEAR(groundDirectShare(slope, scene, sun), 0.4 * std::cos(20 * kDeg) / std::cos(40 * kDeg), 1e-12);
}

// Modules 1 × 1.7 m on a level field at baseHeight 0, tilted by beta to the
// south, lower edge at height z0.
ShadingScene fieldOf(double beta, double z0, int count) {
    ShadingScene scene;
    const double depth = 1.7 * std::cos(beta * kDeg);
    const double rise = 1.7 * std::sin(beta * kDeg);
    for (int i = 0; i < count; ++i) {
        const double x = i * 1.05;
        addSceneFace(scene, {{x, 0, z0}, {x + 1, 0, z0}, {x + 1, depth, z0 + rise}, {x, depth, z0 + rise}},
                     SceneFaceKind::module);
    }
    finishScene(scene);
    return scene;
}

std::vector<const SceneFace*> modulesOf(const ShadingScene& scene) {
    std::vector<const SceneFace*> out;
    for (const int k : scene.moduleFaces) out.push_back(&scene.faces[static_cast<std::size_t>(k)]);
    return out;
}

TEST(ComputeViewFactors, LevelGroundBelowABifacialRow) {
    // One flat module 1 m up: its rear side sees only ground, the isotropic
    // view factor (1 + n_z) / 2 = 1, all directions within 1000 m.
    {
        const ShadingScene scene = fieldOf(0, 1.0, 1);
        const GroundSamplePoints g = computeViewFactors(scene, modulesOf(scene), true, 0.0, std::nullopt);
        EXPECT_EQ(g.frontSkyView, 1.0);
        EXPECT_EQ(g.rearSkyView, 0.0);
        EXPECT_NEAR(g.viewWeight, 1.0, 1e-12);
        ASSERT_EQ(g.points.size(), 256u);
        EXPECT_TRUE(g.normals.empty());
        EXPECT_FALSE(g.frontGround.has_value());
        for (const Vec3& p : g.points) EXPECT_NEAR(p.z, 0.002, 1e-12);
        EXPECT_GT(g.diffuseValue, 0.5);
        EXPECT_LT(g.diffuseValue, g.viewWeight);  // the module hides some sky from the ground below it
    }
    // A row of 16 coplanar modules tilted 25°: no ray leaving the plane
    // meets a neighbour, so the values are the free-field ones, (1 ± cos 25°) / 2.
    {
        const ShadingScene scene = fieldOf(25, 0.5, 16);
        const GroundSamplePoints g = computeViewFactors(scene, modulesOf(scene), true, 0.0, std::nullopt);
        EXPECT_NEAR(g.viewWeight, (1 + std::cos(25 * kDeg)) / 2, 1e-9);
        EXPECT_NEAR(g.frontSkyView, (1 + std::cos(25 * kDeg)) / 2, 1e-9);
        EXPECT_NEAR(g.rearSkyView, (1 - std::cos(25 * kDeg)) / 2, 1e-9);
    }
    // Not bifacial: only the front sky view.
    {
        const ShadingScene scene = fieldOf(25, 0.5, 2);
        const GroundSamplePoints g = computeViewFactors(scene, modulesOf(scene), false, 0.0, std::nullopt);
        EXPECT_GT(g.frontSkyView, 0.9);
        EXPECT_EQ(g.rearSkyView, 0.0);
        EXPECT_EQ(g.viewWeight, 0.0);
        EXPECT_EQ(g.diffuseValue, 0.0);
        EXPECT_TRUE(g.points.empty());
    }
}

TEST(ComputeViewFactors, GroundPolygonKeepsRearPointsInside) {
    const ShadingScene scene = fieldOf(0, 1.0, 1);
    const std::vector<LocalPoint> polygon{{-1, -1}, {2, -1}, {2, 2}, {-1, 2}};
    const GroundSamplePoints g = computeViewFactors(scene, modulesOf(scene), true, 0.0, polygon);
    ASSERT_EQ(g.points.size(), 256u);
    for (const Vec3& p : g.points) {
        EXPECT_GE(p.x, -1.0);
        EXPECT_LE(p.x, 2.0);
        EXPECT_GE(p.y, -1.0);
        EXPECT_LE(p.y, 2.0);
    }
    EXPECT_GT(g.viewWeight, 0.3);
    EXPECT_LT(g.viewWeight, 1.0);
    // Without it the points reach out to the low directions, tens of metres.
    const GroundSamplePoints open = computeViewFactors(scene, modulesOf(scene), true, 0.0, std::nullopt);
    double farthest = 0.0;
    for (const Vec3& p : open.points) farthest = std::max(farthest, std::hypot(p.x - 0.5, p.y - 0.85));
    EXPECT_GT(farthest, 5.0);
}

TEST(TerrainGroundSamples, TerrainBelowTheModuleAndNoTerrainAtAll) {
    // Level terrain triangles at z 0 over ±100 m and one flat module 1 m up:
    // every lower direction reaches the terrain, so the rear weight is
    // Σ 2|z| · 4 / 2304 over the lower set = 288 / 288 = 1.
    ShadingScene scene;
    addSceneFace(scene, {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}}, SceneFaceKind::terrain);
    addSceneFace(scene, {{-100, -100, 0}, {100, 100, 0}, {-100, 100, 0}}, SceneFaceKind::terrain);
    const int module = addSceneFace(scene, horizontalQuad(0, 0, 1, 1.7, 1.0), SceneFaceKind::module);
    finishScene(scene);
    const std::vector<const SceneFace*> modules{&scene.faces[static_cast<std::size_t>(module)]};
    const GroundSamplePoints g = computeViewFactors(scene, modules, true, 0.0, std::nullopt);
    EXPECT_NEAR(g.viewWeight, 1.0, 1e-12);
    ASSERT_EQ(g.points.size(), 256u);
    ASSERT_EQ(g.normals.size(), 256u);
    EXPECT_NEAR(g.points[0].z, 0.002, 1e-12);
    EXPECT_DOUBLE_EQ(g.normals[0].z, 1.0);
    EXPECT_EQ(g.frontSkyView, 1.0);
    EXPECT_EQ(g.rearSkyView, 0.0);
    ASSERT_TRUE(g.frontGround.has_value());
    EXPECT_EQ(g.frontGround->viewWeight, 0.0);  // the front looks at the sky only
    EXPECT_TRUE(g.frontGround->points.empty());

    // Without terrain tree: zero weights and empty lists, still the sky views.
    ShadingScene bare;
    const int alone = addSceneFace(bare, horizontalQuad(0, 0, 1, 1.7, 1.0), SceneFaceKind::module);
    finishScene(bare);
    const GroundSamplePoints none = terrainGroundSamples(bare, {&bare.faces[static_cast<std::size_t>(alone)]}, true);
    EXPECT_EQ(none.viewWeight, 0.0);
    EXPECT_TRUE(none.points.empty());
    EXPECT_EQ(none.frontSkyView, 1.0);
    ASSERT_TRUE(none.frontGround.has_value());
    EXPECT_TRUE(none.frontGround->points.empty());
}

}  // namespace
}  // namespace vantero
