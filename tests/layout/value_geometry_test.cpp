/*
 * Checks the layout code's value-level geometry: the local metre projection, the polygon rules,
 * azimuth arithmetic and the terrain slope limit. The tests share no state and compare results
 * with hand-worked figures or with the exact sentence a FormatError carries. For polygons that
 * sentence also shows which rule was reached first.
 */
#include <gtest/gtest.h>

#include "layout/local_projection.hpp"
#include "layout/polygon_validation.hpp"
#include "layout/terrain_triangle.hpp"

using namespace vantero;

namespace {
// An empty result means f returned normally; an exception that is no FormatError passes through
// and fails the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(LocalProjection, MetresAndInverse) {
    const auto proj = initLocalProjection({60.0, 10.0});
    const LocalPoint p = proj.toLocal({60.001, 10.002});
    // cos 60° is 0.5, taken at the origin's latitude, so x is 111.32 m; the cosine at 60.001°
    // would shift it by about 3 mm, far beyond the tolerance.
    EXPECT_NEAR(p.x, 0.002 * 0.5 * 111320.0, 1e-6);
    EXPECT_NEAR(p.y, 0.001 * 110540.0, 1e-6);
    const LatLng back = toLatLng(proj, p);
    EXPECT_NEAR(back.lat, 60.001, 1e-12);
    EXPECT_NEAR(back.lng, 10.002, 1e-12);
}

TEST(PolygonValidation, FirstBrokenRuleDecides) {
    // Geographic pairs read latitude first: 46 misses the lower latitude bound, 16 the upper
    // longitude bound.
    const struct {
        const char* polygon;
        bool geographic;
        const char* message;
    } cases[] = {
        {"[[0,0],[1,0]]", false, "3 bis 200 Eckpunkte erforderlich."},
        {"\"x\"", false, "3 bis 200 Eckpunkte erforderlich."},
        {"[[0,0],[1,0],[1]]", false, "Koordinatenpaar erforderlich."},
        {"[[0,0],[1,0],[1,\"2\"]]", false, "Koordinate: gültige Zahl von −100.000 bis 100.000 erforderlich."},
        {"[[0,0],[1,0],[1,200000]]", false, "Koordinate: gültige Zahl von −100.000 bis 100.000 erforderlich."},
        {"[[0,0],[1,1],[2,2]]", false, "Fläche ist entartet: Eckpunkte dürfen nicht auf einer Linie liegen."},
        {"[[52,13],[52.001,13],[46,13.001]]", true, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {"[[52,13],[52.001,13],[52,16]]", true, "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich."},
        {"[[52,13],[52.0001,13],[52,13.0001]]", true, ""},
        {"[[0,0],[10,0],[10,5]]", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { validatePolygonCoordinates(parseJson(c.polygon), c.geographic); }), c.message)
            << c.polygon;
    }
    Json many = Json::array();
    // 201 points at steps of 0.03 rad end at 6 rad, short of a full circle, so no corner repeats
    // and only the count is wrong.
    for (int i = 0; i < 201; ++i) many.push_back(Json::array({std::cos(i * 0.03), std::sin(i * 0.03)}));
    EXPECT_EQ(messageOf([&] { validatePolygonCoordinates(many); }), "3 bis 200 Eckpunkte erforderlich.");
}

TEST(Azimuth, OppositeAndNormalised) {
    EXPECT_DOUBLE_EQ(oppositeAzimuth(0), -180);
    EXPECT_DOUBLE_EQ(oppositeAzimuth(-90), 90);
    EXPECT_DOUBLE_EQ(oppositeAzimuth(90), -90);
    EXPECT_DOUBLE_EQ(oppositeAzimuth(180), 0);
    // Results lie in [-180, 180): 540 - 360 gives 180, which is written as -180.
    EXPECT_DOUBLE_EQ(normalizeAzimuth(540), -180);
    EXPECT_DOUBLE_EQ(normalizeAzimuth(-190), 170);
}

TEST(TerrainSlope, SixtyDegreeRule) {
    TerrainTriangle t;
    t.gradientEast = std::tan(60.0 * M_PI / 180.0);
    EXPECT_NEAR(terrainSlopeDegrees(t), 60.0, 1e-9);
    EXPECT_TRUE(isTerrainSlopeAcceptable(t));
    t.gradientEast = std::tan(60.001 * M_PI / 180.0);
    EXPECT_FALSE(isTerrainSlopeAcceptable(t));
    t.gradientEast = 0.3;
    t.gradientNorth = 0.4;
    EXPECT_NEAR(terrainSlopeDegrees(t), std::atan(0.5) * 180 / M_PI, 1e-12);
    // NaN fails every ordered comparison, so the check has to refuse it rather than merely look
    // for slopes above the limit.
    t.gradientNorth = std::nan("");
    EXPECT_FALSE(isTerrainSlopeAcceptable(t));
}
