/*
 * Covers the direction a roof faces and the record made from a drawn outline. newRoofFace cleans
 * the points, refuses outlines that break the rules, and then takes tilt and azimuth from the
 * options or falls back to a default and an estimate from the edges. Source and confirmation flags
 * record which of the two happened. Two helpers, for summing surface power and for copying a
 * planner without results, are tested at the end.
 */
#include <gtest/gtest.h>

#include "document/roof_review.hpp"
#include "geo_fixture.hpp"
#include "layout/planner_copy.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_geometry.hpp"

using namespace vantero;
using namespace vantero::test;

// South is 0, east −90, west 90 and north 180. The last case has a tiny eastward part, as rounding
// leaves it, and must still give exactly 0.
TEST(RoofGeometry, AzimuthFromVector) {
    const struct {
        double east, north, azimuth;
    } cases[] = {{0, 1, 180}, {1, 0, -90}, {-1, 0, 90}, {0, -1, 0}, {-0.5, -0.5, 45}, {1e-15, -1, 0}};
    for (const auto& c : cases) {
        const double a = azimuthFromVector(c.east, c.north);
        EXPECT_EQ(a, c.azimuth) << c.east << "," << c.north;
        // EXPECT_EQ treats −0.0 and 0.0 as equal, so the sign needs its own check.
        EXPECT_FALSE(std::signbit(a) && a == 0.0);
    }
}

// The azimuth points outward from the edge. The winding direction has to be taken into account, or
// a clockwise outline would face the opposite way.
TEST(RoofGeometry, AzimuthFromEdge) {
    // Counter-clockwise rectangle, first edge west to east (the south eave).
    const Json ccw = rectangle(0, 0, 10, 6);
    EXPECT_EQ(azimuthFromEdge(ccw, 0), 0.0);
    EXPECT_EQ(azimuthFromEdge(ccw, 1), -90.0);
    EXPECT_EQ(azimuthFromEdge(ccw, 2), 180.0);
    EXPECT_EQ(azimuthFromEdge(ccw, 3), 90.0);
    // The same rectangle clockwise: its first edge is the west side.
    const Json cw = geoPolygon({{0, 0}, {0, 6}, {10, 6}, {10, 0}});
    EXPECT_EQ(azimuthFromEdge(cw, 0), 90.0);
    // Edge 2 runs from (10, 6) to (10.005, 6), only 5 mm, too short to give a direction.
    const Json shortEdge = geoPolygon({{0, 0}, {10, 0}, {10, 6}, {10.005, 6}, {0, 6}});
    EXPECT_EQ(messageOf([&] { azimuthFromEdge(shortEdge, 2); }), "Traufkante zu kurz.");
    // Index 4 is past the last edge of a rectangle. It gets the same refusal and does not wrap
    // round to edge 0.
    EXPECT_EQ(messageOf([&] { azimuthFromEdge(ccw, 4); }), "Traufkante zu kurz.");
}

TEST(RoofFace, NormalizedPoints) {
    // Points count as repeated somewhere between 1e-9 and 2e-8 degrees. A closing point is dropped
    // if three points remain: the triangle given with four entries becomes three, while the list
    // of three stays as it is because two would be left.
    const struct {
        const char* name;
        const char* points;
        const char* expected;
    } cases[] = {
        {"whole numbers become reals", "[[51, 7], [51, 7.0001], [51.0001, 7.0001], [51.0001, 7]]",
         "[[51.0,7.0],[51.0,7.0001],[51.0001,7.0001],[51.0001,7.0]]"},
        {"repeated point taken once", "[[51, 7], [51, 7], [51, 7.1], [51.1, 7.1]]",
         "[[51.0,7.0],[51.0,7.1],[51.1,7.1]]"},
        {"1e-9 degrees dropped", "[[51, 7], [51, 7.000000001], [51, 7.1], [51.1, 7.1]]",
         "[[51.0,7.0],[51.0,7.1],[51.1,7.1]]"},
        {"2e-8 degrees kept", "[[51, 7], [51, 7.00000002], [51, 7.1]]",
         "[[51.0,7.0],[51.0,7.00000002],[51.0,7.1]]"},
        {"closed outline of five", "[[51, 7], [51, 7.1], [51.1, 7.1], [51.1, 7], [51, 7]]",
         "[[51.0,7.0],[51.0,7.1],[51.1,7.1],[51.1,7.0]]"},
        {"closed triangle", "[[51, 7], [51, 7.1], [51.1, 7.1], [51, 7]]", "[[51.0,7.0],[51.0,7.1],[51.1,7.1]]"},
        {"closed outline of three kept", "[[51, 7], [51, 7.1], [51, 7]]", "[[51.0,7.0],[51.0,7.1],[51.0,7.0]]"},
        {"text longitude reads 0", "[[51, \"7\"]]", "[[51.0,0.0]]"},
        {"no list", "{}", "[]"},
    };
    for (const auto& c : cases) {
        // Comparing the written text also catches a number that stays whole, 51 instead of 51.0.
        EXPECT_EQ(writeJson(normalizePolygonPoints(parseJson(c.points))), c.expected) << c.name;
    }
}

TEST(RoofFace, DefaultsAndEstimate) {
    const Json face = newRoofFace(rectangle(0, 0, 10, 6));
    // Keys are collected in the order they are stored, so the comparison fixes their order as well
    // as their presence.
    std::vector<std::string> keys;
    for (auto it = face.begin(); it != face.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "polygon", "tilt", "tiltSource", "tiltConfirmed", "azimuth",
                                              "azimuthSource", "azimuthConfirmed", "mounting"}));
    EXPECT_EQ(face["name"], "Dachfläche");
    // 35 and 35.0 compare equal, so the number type is checked separately.
    EXPECT_TRUE(face["tilt"].is_number_integer());
    EXPECT_EQ(face["tilt"], 35);
    EXPECT_EQ(face["tiltSource"], "assumed");
    EXPECT_EQ(face["tiltConfirmed"], false);
    EXPECT_EQ(face["azimuth"].get<double>(), 0.0);  // the south eave
    EXPECT_EQ(face["azimuthSource"], "estimate");
    EXPECT_EQ(face["azimuthConfirmed"], false);
    EXPECT_EQ(face["mounting"], "pitched");
    EXPECT_EQ(face["polygon"].size(), 4u);
}

TEST(RoofFace, GivenValuesAreStoredAsPassed) {
    RoofFaceOptions options;
    options.name = "Garage";
    options.tilt = Json(20);
    options.azimuth = Json(-45.0);
    options.mounting = "flat";
    // Values handed in are marked manual and confirmed. The written text is compared because it
    // shows that 20 stays whole and −45.0 stays real.
    const Json face = newRoofFace(rectangle(0, 0, 10, 6), options);
    EXPECT_EQ(writeJson(face["name"]), "\"Garage\"");
    EXPECT_EQ(writeJson(face["tilt"]), "20");
    EXPECT_EQ(face["tiltSource"], "manual");
    EXPECT_EQ(face["tiltConfirmed"], true);
    EXPECT_EQ(writeJson(face["azimuth"]), "-45.0");
    EXPECT_EQ(face["azimuthSource"], "manual");
    EXPECT_EQ(face["azimuthConfirmed"], true);
    EXPECT_EQ(face["mounting"], "flat");
}

TEST(RoofFace, EstimateWeighsSouthFacingEdges) {
    // South edges get a bonus: 9 m facing south beats 10 m facing east, but 8 m does not. The
    // factor is therefore above 10 / 9 and below 10 / 8. East and west are equally long in the
    // third case, and east is the answer.
    const struct {
        const char* name;
        Json polygon;
        double azimuth;
    } cases[] = {
        {"10 × 6 counter-clockwise", rectangle(0, 0, 10, 6), 0.0},
        {"10 × 9, long edges east and west", rectangle(0, 0, 9, 10), 0.0},
        {"10 × 8, long edges east and west", rectangle(0, 0, 8, 10), -90.0},
        {"clockwise 10 × 6", geoPolygon({{0, 0}, {0, 6}, {10, 6}, {10, 0}}), 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(estimateAzimuthFromEdges(c.polygon), c.azimuth) << c.name;
}

TEST(RoofFace, InvalidOutlinesAreRefused) {
    // The repeated point is removed before counting, which leaves two.
    EXPECT_EQ(messageOf([] { newRoofFace(parseJson("[[51, 7], [51, 7], [51, 7.0001]]")); }),
              "3 bis 200 Eckpunkte erforderlich.");
    // The text longitude is read as 0 during cleaning, so the range check reports it.
    EXPECT_EQ(messageOf([] { newRoofFace(parseJson("[[51, 7], [51, \"7.0001\"], [51.0001, 7.0001]]")); }),
              "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich.");
    // The triangle has 1 × 0.1 / 2 = 0.05 m².
    EXPECT_EQ(messageOf([] { newRoofFace(geoPolygon({{0, 0}, {1, 0}, {0, 0.1}})); }),
              "Fläche zu klein oder Punkte auf einer Linie.");
}

TEST(RoofFace, SumOfSurfacePower) {
    const Json surfaces = parseJson("[{\"kwp\": 4.5}, {\"kwp\": \"3\"}, {}, {\"kwp\": 2}]");
    double total = 0.0;
    // Used as a fold step, one surface at a time. The text "3" and the missing value add nothing,
    // so 4.5 + 2 = 6.5.
    for (const Json& s : surfaces) total = sumSurfaceKwp(total, s);
    EXPECT_DOUBLE_EQ(total, 6.5);
}

TEST(PlannerCopy, RoofsLoseTheirResultOnly) {
    // The entry 5 is no object and passes through unchanged. A planner without roofs must not gain
    // an empty list.
    Json planner = parseJson(R"({"version": 1, "roofs": [{"name": "A", "result": {"count": 3}}, {"name": "B"}, 5]})");
    const Json copy = copyPlannerWithoutResults(planner);
    EXPECT_EQ(writeJson(copy), R"({"version":1,"roofs":[{"name":"A"},{"name":"B"},5]})");
    EXPECT_TRUE(planner["roofs"][0].contains("result"));
    EXPECT_EQ(writeJson(copyPlannerWithoutResults(parseJson("{\"version\": 1}"))), "{\"version\":1}");
}
