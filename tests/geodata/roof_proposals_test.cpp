/*
 * Checks how a building outline and its roof tags turn into roof proposals: one flat roof, one
 * mono-pitch roof, or two gable halves that share a ridge and a group name. The tests draw
 * outlines in metres around the fixture's origin, pass them to proposeRoofsFromOutline with a
 * flat-roof flag and a tag object, and read the returned JSON array. Polygons come back as
 * geographic points, so the helpers project them to local metres before measuring size, area and
 * ridge position. Azimuths count from south: 0 is south, 90 west, -90 east and 180 north.
 */
#include "geodata/roof_proposals.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <regex>

#include "layout/geo_fixture.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_face.hpp"
#include "planner/geometry_kit.hpp"

namespace vantero {
namespace {

using test::geoPolygon;

// Ten metres run east and six north, so the long side lies east-west and an untagged ridge belongs
// at y = 3.
const Json kTenBySix = geoPolygon({{0, 0}, {10, 0}, {10, 6}, {0, 6}});

// The sign of the area follows the drawing direction; dropping it lets a half be measured
// whichever way its corners run.
double areaOf(const Json& polygon) { return std::fabs(signedPolygonArea(toLocalPolygon(polygon))); }

// Local metres of a roof's vertex around the fixture's origin.
LocalPoint metresOf(const Json& point) { return projectToLocal(initLocalProjection(test::kOrigin), point); }

// The width (east) and depth (north) of the box around a roof.
std::pair<double, double> extentOf(const Json& roof) {
    // The bounds start inside out, so the first vertex sets them. A roof without vertices would
    // give -2e9 for both sides and fail the size checks.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const Json& p : roof["polygon"]) {
        const LocalPoint m = metresOf(p);
        x0 = std::min(x0, m.x), x1 = std::max(x1, m.x), y0 = std::min(y0, m.y), y1 = std::max(y1, m.y);
    }
    return {x1 - x0, y1 - y0};
}

// Both ends of the ridge edge lie on the line the test names.
void expectRidgeEdgeOn(const Json& roof, bool alongEast, double at) {
    // ASSERT_TRUE ends just this helper, not the calling test, and keeps the index below from
    // being read off a missing key.
    ASSERT_TRUE(roof.contains("ridgeEdge")) << roof["name"];
    const std::size_t i = roof["ridgeEdge"].get<std::size_t>();
    const Json& polygon = roof["polygon"];
    // The edge after the last corner leads back to corner 0, hence the modulo: with four corners,
    // edge 3 joins corners 3 and 0.
    for (const Json& p : {polygon[i], polygon[(i + 1) % polygon.size()]}) {
        const LocalPoint m = metresOf(p);
        // A ridge running east has a constant northing, one running north a constant easting. The
        // slack is 5 mm.
        EXPECT_NEAR(alongEast ? m.y : m.x, at, 0.005) << roof["name"];
    }
}

TEST(RoofProposals, FlatRoofIgnoresTheTags) {
    // The same shape tag gives a mono-pitch roof in the next test, where the flag is false; here
    // the flag wins.
    const Json roofs = proposeRoofsFromOutline(kTenBySix, true, Json{{"roof:shape", "skillion"}, {"roof:angle", "20"}});
    ASSERT_EQ(roofs.size(), 1u);
    const Json& roof = roofs[0];
    EXPECT_EQ(roof["name"], "Flachdach");
    EXPECT_EQ(roof["mounting"], "flat");
    // The 12 degrees come from the mounting, as tiltSource says; the roof surface itself stays at
    // roofTilt 0.
    EXPECT_EQ(roof["tilt"], 12);
    EXPECT_EQ(roof["tiltSource"], "mounting");
    EXPECT_EQ(roof["azimuth"], 0);
    EXPECT_EQ(roof["azimuthSource"], "manual");
    EXPECT_EQ(roof["tiltConfirmed"], false);
    EXPECT_EQ(roof["azimuthConfirmed"], false);
    EXPECT_EQ(roof["roofTilt"], 0);
    EXPECT_EQ(roof["polygon"], normalizePolygonPoints(kTenBySix));
    EXPECT_FALSE(roof.contains("roofGroup"));
}

TEST(RoofProposals, MonoPitchTakesTheTagsOrTheDefaults) {
    // The angle has a decimal comma and must read as 30.5, not as 30 or as unreadable.
    Json roofs = proposeRoofsFromOutline(kTenBySix, false,
                                         Json{{"roof:shape", "skillion"}, {"roof:angle", "30,5"}, {"roof:direction", "W"}});
    ASSERT_EQ(roofs.size(), 1u);
    EXPECT_EQ(roofs[0]["name"], "Pultdach");
    EXPECT_EQ(roofs[0]["mounting"], "pitched");
    EXPECT_EQ(roofs[0]["tilt"], 30.5);
    EXPECT_EQ(roofs[0]["tiltSource"], "osm");
    EXPECT_EQ(roofs[0]["azimuth"], 90.0);
    EXPECT_EQ(roofs[0]["azimuthSource"], "osm");
    EXPECT_EQ(roofs[0]["tiltConfirmed"], false);
    EXPECT_EQ(roofs[0]["azimuthConfirmed"], false);

    // 86 degrees is not accepted as a tilt, so the default 35 steps in and is marked as assumed.
    // Without a direction tag the azimuth is estimated from the outline's edges.
    roofs = proposeRoofsFromOutline(kTenBySix, false, Json{{"roof:shape", "skillion"}, {"roof:angle", "86"}});
    ASSERT_EQ(roofs.size(), 1u);
    EXPECT_EQ(roofs[0]["tilt"], 35);
    EXPECT_EQ(roofs[0]["tiltSource"], "assumed");
    EXPECT_EQ(roofs[0]["azimuth"], estimateAzimuthFromEdges(normalizePolygonPoints(kTenBySix)));
    EXPECT_EQ(roofs[0]["azimuthSource"], "estimate");
    EXPECT_EQ(roofs[0]["azimuthConfirmed"], false);
}

TEST(RoofProposals, UntaggedRectangleGivesTwoHalvesAlongTheLongSide) {
    const Json roofs = proposeRoofsFromOutline(kTenBySix, false, Json());
    ASSERT_EQ(roofs.size(), 2u);
    // The name is built from the normalized outline: 16 hex digits of the hash over its canonical
    // JSON. The same outline gets the same name again, which ties the two halves together.
    const std::string group = "gable-" + sha256Hex(canonicalJson(normalizePolygonPoints(kTenBySix))).substr(0, 16);
    for (int i = 0; i < 2; ++i) {
        const Json& roof = roofs[i];
        EXPECT_EQ(roof["name"], "Dachhälfte " + std::to_string(i + 1));
        EXPECT_EQ(roof["mounting"], "pitched");
        EXPECT_EQ(roof["tilt"], 35);
        EXPECT_EQ(roof["tiltSource"], "assumed");
        EXPECT_EQ(roof["azimuthSource"], "ridge");
        EXPECT_EQ(roof["tiltConfirmed"], false);
        EXPECT_EQ(roof["azimuthConfirmed"], false);
        EXPECT_EQ(roof["roofGroup"], group);
        // The ridge splits the 6 m depth in the middle, leaving 10 × 3 = 30 m² per half.
        const auto [width, depth] = extentOf(roof);
        EXPECT_NEAR(width, 10.0, 1e-6);
        EXPECT_NEAR(depth, 3.0, 1e-6);
        EXPECT_NEAR(areaOf(roof["polygon"]), 30.0, 1e-3);
        expectRidgeEdgeOn(roof, true, 3.0);
    }
    // Facing away from the ridge: the south half first.
    EXPECT_EQ(roofs[0]["azimuth"], 0.0);
    EXPECT_EQ(roofs[1]["azimuth"], 180.0);
}

TEST(RoofProposals, AcrossPutsTheRidgeAlongTheShortSide) {
    // The ridge now runs north-south at x = 5, so the 10 m width is split and the halves are 5 × 6
    // m.
    const Json roofs = proposeRoofsFromOutline(kTenBySix, false, Json{{"roof:orientation", "across"}});
    ASSERT_EQ(roofs.size(), 2u);
    for (const Json& roof : roofs) {
        const auto [width, depth] = extentOf(roof);
        EXPECT_NEAR(width, 5.0, 1e-6);
        EXPECT_NEAR(depth, 6.0, 1e-6);
        expectRidgeEdgeOn(roof, false, 5.0);
    }
    EXPECT_EQ(roofs[0]["azimuth"], 90.0);   // west half looks west
    EXPECT_EQ(roofs[1]["azimuth"], -90.0);  // east half looks east
}

TEST(RoofProposals, DirectionTagSetsTheRectangleAndHalfOnesFace) {
    // West: the ridge runs north-south whatever the long side.
    const Json roofs =
        proposeRoofsFromOutline(kTenBySix, false, Json{{"roof:direction", "W"}, {"roof:angle", "40"}});
    // The tag gives the face of half one; half two looks the opposite way, 90 - 180 = -90.
    ASSERT_EQ(roofs.size(), 2u);
    EXPECT_EQ(roofs[0]["azimuth"], 90.0);
    EXPECT_EQ(roofs[1]["azimuth"], -90.0);
    for (const Json& roof : roofs) {
        // Both halves name the tag as their source, although the second azimuth is derived from it
        // by half a turn.
        EXPECT_EQ(roof["azimuthSource"], "osm");
        EXPECT_EQ(roof["tilt"], 40.0);
        EXPECT_EQ(roof["tiltSource"], "osm");
        EXPECT_NEAR(extentOf(roof).first, 5.0, 1e-6);
    }
    // An unreadable direction falls back to the minimum rectangle.
    const Json fallback = proposeRoofsFromOutline(kTenBySix, false, Json{{"roof:direction", "north"}});
    ASSERT_EQ(fallback.size(), 2u);
    EXPECT_EQ(fallback[0]["azimuthSource"], "ridge");
    EXPECT_EQ(fallback[0]["azimuth"], 0.0);
}

TEST(RoofProposals, TurnedOutlineFindsItsMinimumRectangle) {
    // 10 × 6 m turned 30° anticlockwise; the third edge comes first.
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    const auto turned = [&](double x, double y) { return std::array<double, 2>{x * c - y * s, x * s + y * c}; };
    const Json outline = geoPolygon({turned(10, 6), turned(0, 6), turned(0, 0), turned(10, 0)});
    const Json roofs = proposeRoofsFromOutline(outline, false, Json());
    ASSERT_EQ(roofs.size(), 2u);
    // The long side's normals: south-south-east (−30) and north-north-west
    // (150), up to the two projections' different origins.
    std::vector<double> azimuths{roofs[0]["azimuth"].get<double>(), roofs[1]["azimuth"].get<double>()};
    // The order of the halves is left open here, so sorting puts the one near south first.
    std::sort(azimuths.begin(), azimuths.end());
    EXPECT_NEAR(azimuths[0], -30.0, 1e-3);
    EXPECT_NEAR(azimuths[1], 150.0, 1e-3);
    for (const Json& roof : roofs) EXPECT_NEAR(areaOf(roof["polygon"]), 30.0, 1e-3);
}

TEST(RoofProposals, ClippedHalvesKeepTheWholeArea) {
    // An L: 12 × 8 m with a 6 × 4 m corner cut away.
    const Json outline = geoPolygon({{0, 0}, {12, 0}, {12, 4}, {6, 4}, {6, 8}, {0, 8}});
    const Json roofs = proposeRoofsFromOutline(outline, false, Json());
    ASSERT_EQ(roofs.size(), 2u);
    // The surrounding rectangle is 12 × 8 m with the ridge at y = 4. The south half keeps 12 × 4 =
    // 48 m², the north half loses the corner and keeps 6 × 4 = 24 m², together 72.
    EXPECT_NEAR(areaOf(roofs[0]["polygon"]) + areaOf(roofs[1]["polygon"]), 72.0, 1e-3);
    EXPECT_EQ(roofs[0]["roofGroup"], roofs[1]["roofGroup"]);
}

// The two outlines bracket the smallest half that is kept. When both halves fall below it the
// result is an empty array, not an error.
TEST(RoofProposals, SmallHalvesAreDropped) {
    // 2 × 3 m: halves of 3 m² each.
    EXPECT_EQ(proposeRoofsFromOutline(geoPolygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}}), false, Json()), Json::array());
    // 2 × 4.2 m: halves of 4.2 m² stay.
    EXPECT_EQ(proposeRoofsFromOutline(geoPolygon({{0, 0}, {4.2, 0}, {4.2, 2}, {0, 2}}), false, Json()).size(), 2u);
}

TEST(RoofProposals, BrokenOutlinesFailWithTheirRule) {
    // This outline crosses itself like a bow tie. Its two triangles turn in opposite directions
    // and cancel to a signed area of 0, so it counts as degenerate.
    EXPECT_EQ(test::messageOf([] { proposeRoofsFromOutline(geoPolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), false, Json()); }),
              "Fläche ist entartet: Eckpunkte dürfen nicht auf einer Linie liegen.");
    // One point is too few even for a flat roof, so the flag does not bypass the outline check.
    EXPECT_EQ(test::messageOf([] { proposeRoofsFromOutline(Json::array({Json::array({48.0, 9.0})}), true, Json()); }),
              "3 bis 200 Eckpunkte erforderlich.");
}

}  // namespace
}  // namespace vantero
