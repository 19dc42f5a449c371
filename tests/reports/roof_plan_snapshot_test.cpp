/*
 * Checks how a project's adopted roof layout is frozen into a snapshot for drawing, and how the
 * aerial image behind it is described and found. A planner layout is first adopted into the
 * project; the snapshot builder then compares the two and yields roofs, centre and bounding box,
 * which the overlay drawing takes as input. A project without an adopted layout gives no value,
 * while one whose planner has drifted from the adopted surfaces raises an error. The builder
 * therefore has to run after adoption, and again only on a planner that still matches.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "adopted_layout_fixture.hpp"
#include "reports/aerial_layout_svg.hpp"
#include "reports/roof_plan_snapshot.hpp"

namespace vantero {
namespace {

using test::basePlanner;
using test::messageOf;
using test::southRoof;

Json projectWith(const Json& planner) { return testing_support::projectWithPlanner(planner); }
Json adoptedProject() { return testing_support::adoptedThreeRoofProject(); }

// Two ways to have nothing: a roof is drawn but its layout was not adopted, and the project has no
// planner at all. Both give an empty optional, not an error.
TEST(RoofPlanSnapshot, NoAdoptedLayoutGivesNone) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6));
    EXPECT_FALSE(buildRoofPlanSnapshot(projectWith(planner)).has_value());
    Json noPlanner = projectWith(planner);
    noPlanner.erase("planner");
    noPlanner["roof"] = Json::object();
    EXPECT_FALSE(buildRoofPlanSnapshot(noPlanner).has_value());
}

TEST(RoofPlanSnapshot, RoofsCentreAndBox) {
    const Json project = adoptedProject();
    const auto snapshot = buildRoofPlanSnapshot(project);
    ASSERT_TRUE(snapshot.has_value());
    const Json& s = *snapshot;
    ASSERT_EQ(s["roofs"].size(), 2u);
    EXPECT_EQ(s["roofs"][0]["name"], "Dach a");
    EXPECT_EQ(s["roofs"][1]["name"], "Dach c");
    // The middle one of the three roofs carries no modules. Its outline is kept apart from the
    // occupied roofs, unchanged from the planner.
    ASSERT_EQ(s["unoccupied"].size(), 1u);
    EXPECT_EQ(s["unoccupied"][0], project["planner"]["roofs"][1]["polygon"]);
    // The two arrays run in parallel, one entry for each module, so they must stay equally long.
    EXPECT_EQ(s["roofs"][0]["modules"].size(), s["roofs"][0]["moduleLandscape"].size());
    EXPECT_GT(s["roofs"][0]["modules"].size(), 0u);
    EXPECT_TRUE(s["roofs"][0]["obstacles"].is_array());
    EXPECT_EQ(s["source"], "Gezeichnete oder importierte Dachflächen; schematischer Grundriss ohne Luftbild.");
    EXPECT_FALSE(s.contains("aerial"));

    // Centre: the mean of all twelve outline vertices, the empty roof's too.
    double lat = 0, lng = 0;
    for (const Json& roof : project["planner"]["roofs"])
        for (const Json& p : roof["polygon"]) {
            lat += p[0].get<double>();
            lng += p[1].get<double>();
        }
    EXPECT_DOUBLE_EQ(s["center"][0].get<double>(), lat / 12);
    EXPECT_DOUBLE_EQ(s["center"][1].get<double>(), lng / 12);
    const Json& b = s["bbox"];
    const double w = b[2].get<double>() - b[0].get<double>(), h = b[3].get<double>() - b[1].get<double>();
    // The box is stretched to the proportions 800 to 510, so one of its sides can have more margin
    // than the outline needs.
    EXPECT_NEAR(w / h, 800.0 / 510.0, 1e-9);

    // The drawing of it carries both roofs' labels.
    const std::string svg = buildAerialOverlaySvg(s);
    EXPECT_NE(svg.find(">2.1</text>"), std::string::npos);
}

TEST(RoofPlanSnapshot, MarginGrowsWithLatitude) {
    Json planner = basePlanner(2, "portrait");
    Json roof = southRoof("a", 10, 6);
    // Far north the 3 m ground margin is 3 / cos(latitude) Mercator metres.
    const double m = 1e-5;
    // In Mercator metres the outline is about 22.3 wide and 9.7 high. With margins of 3 /
    // cos(55°), about 5.2, it becomes 32.7 by 20.2, a ratio of 1.62. That exceeds 800 / 510 =
    // 1.57, so the height is stretched and the width stays as it is.
    roof["polygon"] = Json::array({Json::array({55.0, 10.0}), Json::array({55.0, 10.0 + 20 * m}),
                                   Json::array({55.0 + 5 * m, 10.0 + 20 * m}), Json::array({55.0 + 5 * m, 10.0})});
    planner["roofs"].push_back(roof);
    const Json project = adoptLayoutIntoProject(projectWith(planner), recomputePlannerLayout(planner));
    const auto s = buildRoofPlanSnapshot(project);
    ASSERT_TRUE(s.has_value());
    const auto lo = webMercatorPoint(Json::array({55.0, 10.0}));
    const auto hi = webMercatorPoint(Json::array({55.0 + 5 * m, 10.0 + 20 * m}));
    const Json& b = (*s)["bbox"];
    // The box is wider than high here, so its x span is the outline plus margins.
    EXPECT_NEAR(lo[0] - b[0].get<double>(), 3.0 / std::cos((*s)["center"][0].get<double>() * std::numbers::pi / 180.0), 1e-6);
    EXPECT_NEAR(b[2].get<double>() - hi[0], lo[0] - b[0].get<double>(), 1e-6);
}

TEST(RoofPlanSnapshot, MarksMayChangeButModulesMayNot) {
    Json project = adoptedProject();
    project["roof"]["surfaces"][0]["azimuthConfirmed"] = true;
    project["roof"]["surfaces"][0]["dataSource"] = "geändert";
    EXPECT_TRUE(buildRoofPlanSnapshot(project).has_value());

    Json moved = adoptedProject();
    // Only the planner's roof is replaced; the adopted surfaces still belong to the old one, so
    // the builder must throw.
    moved["planner"]["roofs"][0] = southRoof("a", 7, 6);
    EXPECT_EQ(messageOf([&] { buildRoofPlanSnapshot(moved); }),
              "Dachbelegung und übernommene Anlagenflächen stimmen nicht überein. Belegung erneut übernehmen.");
}

TEST(RoofPlanSnapshot, AerialSourceTexts) {
    const Json aerial = parseJson(R"({"source":"DOP20","attribution":"© GeoBasis","capturedOn":"",
        "retrievedOn":"2026-05-01","crs":"EPSG:25832"})");
    EXPECT_EQ(describeAerialImageSource(aerial),
              "DOP20 · © GeoBasis · Aufnahme nicht ausgewiesen · Abruf 01.05.2026 · EPSG:25832. Original-Luftbild; "
              "Dachgrenzen und Module als separate Überlagerung. Lage- und Zeitabweichungen möglich; ersetzt kein "
              "Aufmaß.");
}

TEST(RoofPlanSnapshot, AerialSourceAtCentre) {
    const Json snapshot = parseJson(R"({"center":[51.0,7.0]})");
    // These boxes are south, west, north, east in degrees. The centre lies outside x and inside
    // both a and b; a wins because it comes first, although b is smaller.
    const Json sources = parseJson(R"([{"id":"x","bbox":[52,6,53,8]},{"id":"a","bbox":[50,6,52,8]},
        {"id":"b","bbox":[50.5,6.5,51.5,7.5]}])");
    const Json* found = findAerialSourceAtCenter(snapshot, sources);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["id"], "a");
    EXPECT_EQ(findAerialSourceAtCenter(parseJson(R"({"center":[10,10]})"), sources), nullptr);
}

}  // namespace
}  // namespace vantero
