#include <gtest/gtest.h>

#include "engine/irradiance/sunlit_share.hpp"
#include "scene_fixture.hpp"

namespace vantero {
namespace {

using namespace vantero::test;

const Vec3 kZenith{0.0, 0.0, 1.0};

TEST(FaceSamplePoints, CellCentresOfTheGridAreKeptWithTheFace) {
    const SceneFace face = initSceneFace(horizontalQuad(0, 0, 2, 1, 0.5), SceneFaceKind::module, "M", 0, 0);
    const std::vector<Vec3>& points = faceSamplePoints(face, 2);
    // p1 − p0 runs east (outer index), p3 − p0 north (inner index).
    const Vec3 expected[] = {{0.5, 0.25, 0.5}, {0.5, 0.75, 0.5}, {1.5, 0.25, 0.5}, {1.5, 0.75, 0.5}};
    ASSERT_EQ(points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(points[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(points[i].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(points[i].z, expected[i].z) << i;
    }
    EXPECT_EQ(&faceSamplePoints(face, 2), &points);  // cached, not recomputed
    EXPECT_EQ(faceSamplePoints(face, 16).size(), 256u);
    const SceneFace triangle = initSceneFace({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, SceneFaceKind::terrain, "G", -1);
    EXPECT_THROW(faceSamplePoints(triangle, 2), std::invalid_argument);
}

// A module 2 × 1 m at z 0 and, optionally, a roof slab above its west part.
struct HalfShade {
    ShadingScene scene;
    int module = -1;
    explicit HalfShade(double slabEastEdge) {
        module = addSceneFace(scene, horizontalQuad(0, 0, 2, 1, 0.0), SceneFaceKind::module);
        if (slabEastEdge > 0) addSceneFace(scene, horizontalQuad(-1, -1, slabEastEdge, 2, 1.0));
        finishScene(scene);
    }
    const SceneFace& face() const { return scene.faces[static_cast<std::size_t>(module)]; }
};

TEST(ModuleSunFraction, CoarseShareRefinedOnlyWhenPartlyShaded) {
    struct Case {
        const char* name;
        double slabEastEdge;
        Vec3 sun;
        int n;
        bool refine;
        double share;
    };
    // Reference: counting by hand which cell centres (i + 0.5) / n · 2 lie
    // west of the slab's east edge.
    const Case cases[] = {
        {"free module", 0, kZenith, 2, true, 1.0},
        {"slab over the west half, coarse", 0.75, kZenith, 2, false, 0.5},
        {"slab over the west half, refined", 0.75, kZenith, 2, true, 160.0 / 256.0},
        {"four by four, refined (edge point counts shaded)", 0.75, kZenith, 4, true, 160.0 / 256.0},
        {"slab over all", 3.0, kZenith, 4, true, 0.0},
        {"sun on the horizon", 0, {1, 0, 0}, 2, false, 0.0},
        {"sun below the horizon", 0, {0, 0.6, -0.8}, 2, true, 0.0},
    };
    for (const Case& c : cases) {
        const HalfShade s(c.slabEastEdge);
        EXPECT_DOUBLE_EQ(moduleSunFraction(s.scene, s.face(), c.sun, c.n, c.refine), c.share) << c.name;
    }
    const HalfShade unshaded(0);
    moduleSunFraction(unshaded.scene, unshaded.face(), kZenith, 4, true);
    EXPECT_EQ(unshaded.face().samplePointCache.count(16), 0u);  // a free module is not refined
}

TEST(ModuleSunFraction, NoTriangleTreeMeansFullSunWhileTheSunIsUp) {
    ShadingScene scene;
    addSceneFace(scene, horizontalQuad(0, 0, 2, 1, 0.0), SceneFaceKind::module);
    EXPECT_DOUBLE_EQ(moduleSunFraction(scene, scene.faces[0], {0.3, -0.5, 0.8124}), 1.0);
    EXPECT_DOUBLE_EQ(moduleSunFraction(scene, scene.faces[0], {0.3, -0.5, -0.1}), 0.0);
    EXPECT_FALSE(isPointShadowed(scene, {0, 0, 0}, kZenith));
    EXPECT_FALSE(mayShadeModule(scene, scene.faces[0], kZenith));
}

TEST(IsPointShadowed, HonoursExclusionAndDistance) {
    const HalfShade s(0.75);
    EXPECT_TRUE(isPointShadowed(s.scene, {0.5, 0.5, 0.0}, kZenith));
    EXPECT_FALSE(isPointShadowed(s.scene, {0.5, 0.5, 0.0}, kZenith, 1));
    EXPECT_FALSE(isPointShadowed(s.scene, {0.5, 0.5, 0.0}, kZenith, kNoFace, 0.9));
    EXPECT_TRUE(isPointShadowed(s.scene, {0.5, 0.5, 0.0}, kZenith, kNoFace, 1.1));
}

// Four strips of a horizontal slab: eight triangles, enough to fill a leaf
// of their own.
std::vector<std::vector<Vec3>> slabStrips(double x0, double y0, double x1, double y1, double z) {
    std::vector<std::vector<Vec3>> strips;
    for (int i = 0; i < 4; ++i) {
        strips.push_back(horizontalQuad(x0 + (x1 - x0) * i / 4, y0, x0 + (x1 - x0) * (i + 1) / 4, y1, z));
    }
    return strips;
}

TEST(MayShadeModule, OnlyOtherGeometryInTheSweptBoxCounts) {
    struct Case {
        const char* name;
        std::vector<std::vector<Vec3>> others;  // empty: the module alone
        Vec3 sun;
        bool expected;
    };
    // The leaf test looks at whole leaves: far geometry is told apart only
    // when it lies in a leaf of its own, so those cases put a roof of three
    // strips under the module (below its plane: no shade) and the far slab
    // in four strips, 8 + 8 triangles.
    auto withRoof = [](std::vector<std::vector<Vec3>> far) {
        for (int i = 0; i < 3; ++i) far.push_back(horizontalQuad(-0.5 + i, -0.5, 0.5 + i, 1.5, -0.03));
        return far;
    };
    const double r = 0.7071067811865476;
    const Case cases[] = {
        {"module alone", {}, kZenith, false},
        {"module alone, sun behind it", {}, {0, 0, -1}, false},
        {"slab straight above", {horizontalQuad(0.5, 0.2, 1.0, 0.6, 3.0)}, kZenith, true},
        {"roof below, slab above but off the sun's path", withRoof(slabStrips(50, 5, 60, 6, 3.0)), kZenith, false},
        {"slab in the path of a slanted sun", {horizontalQuad(3, 0, 4, 1, 2.0)}, {r, 0, r}, true},
        {"slab below the module plane, sun in front", {horizontalQuad(0.5, 0.2, 1.0, 0.6, -3.0)}, kZenith, false},
        {"sun behind the plane, slab in the swept box", {horizontalQuad(0.5, 0.2, 1.0, 0.6, -3.0)}, {0, 0, -1}, true},
        {"roof below, slab behind the sun direction", withRoof(slabStrips(-60, 0, -50, 1, 2.0)), {r, 0, r}, false},
        {"roof below, slab in the slanted sun's path", withRoof(slabStrips(50, 0, 60, 1, 51.0)), {r, 0, r}, true},
    };
    for (const Case& c : cases) {
        ShadingScene scene;
        const int module = addSceneFace(scene, horizontalQuad(0, 0, 2, 1, 0.0), SceneFaceKind::module);
        for (const auto& other : c.others) addSceneFace(scene, other);
        finishScene(scene);
        EXPECT_EQ(mayShadeModule(scene, scene.faces[static_cast<std::size_t>(module)], c.sun), c.expected) << c.name;
    }
}

TEST(MayShadeModule, NeverClearsAModuleThatARayFindsShaded) {
    // A row of tilted modules behind each other; for many sun directions a
    // false answer must mean every sample point sees the sun.
    ShadingScene scene;
    for (int row = 0; row < 6; ++row) {
        const double y = row * 2.5;
        addSceneFace(scene, {{0, y, 0.2}, {10, y, 0.2}, {10, y + 1.5, 1.2}, {0, y + 1.5, 1.2}}, SceneFaceKind::module);
    }
    finishScene(scene);
    int cleared = 0;
    for (int a = 0; a < 24; ++a) {
        for (int e = 1; e < 9; ++e) {
            const double az = a * 15.0 * 3.14159265358979 / 180.0;
            const double el = e * 10.0 * 3.14159265358979 / 180.0;
            const Vec3 sun{std::cos(el) * std::sin(az), -std::cos(el) * std::cos(az), std::sin(el)};
            for (const int k : scene.moduleFaces) {
                const SceneFace& face = scene.faces[static_cast<std::size_t>(k)];
                if (!mayShadeModule(scene, face, sun)) {
                    ++cleared;
                    EXPECT_DOUBLE_EQ(moduleSunFraction(scene, face, sun, 8), 1.0) << a << " " << e << " " << k;
                }
            }
        }
    }
    EXPECT_GT(cleared, 100);
}

}  // namespace
}  // namespace vantero
