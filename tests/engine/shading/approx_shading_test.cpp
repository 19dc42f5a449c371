// The approximate model: plan frame prisms and row bands of one roof, the
// 12 reference days and the whole result of adopted projects.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/shading/approx_shading.hpp"
#include "engine/shading/shading_rules.hpp"
#include "shading_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// The refusal sentences are compared as whole strings, so a change of wording or punctuation in
// the engine has to be made here too.
constexpr const char* kNoAdoption = "Verschattung benötigt eine übernommene Modulbelegung.";
constexpr const char* kStale = "Verschattung passt nicht zur Anlagenkonfiguration. Dachbelegung erneut übernehmen.";
constexpr const char* kTooSteep = "Dach für die Verschattungsnäherung zu steil.";

// Height gained per metre of plan depth on a 30° plane, about 0.577.
const double kTan30 = std::tan(std::numbers::pi / 6.0);

// Direction in the frame for a sun elevation (degrees) straight down-slope.
Vec3 frameSunFromFront(double elevationDeg) {
    // Down-slope is negative y, and the vector has length 1. An elevation of 60° gives about (0,
    // -0.5, 0.866).
    const double e = elevationDeg * std::numbers::pi / 180.0;
    return {0.0, -std::cos(e), std::sin(e)};
}

// Builds a row 10 m wide whose plane is z = offset + slope * y. The offset is chosen so that the
// front edge lies at z = 0.15 wherever the row starts: for y0 = 2 it is 0.15 - 1.155 = -1.005, and
// at y = 2 the plane is back at 0.15.
ApproxShadeBand rowBand(double y0, double depth) {
    ApproxShadeBand band;
    band.yMin = y0;
    band.yMax = y0 + depth;
    band.slope = kTan30;
    band.offset = 0.15 - kTan30 * y0;
    band.intervals = {{0.0, 10.0}};
    return band;
}

double minimum(const Json& dayLists) {
    // Starting at 1.0 means an empty table also gives 1.0, and a result of exactly 1.0 says that
    // no hour lies below full passage.
    double m = 1.0;
    for (const Json& day : dayLists) {
        for (const Json& v : day) m = std::min(m, v.get<double>());
    }
    return m;
}

// The parent is named by roof id; the id need not exist among the planner's roofs, which one of
// the tests uses on purpose.
Json dormer(const std::string& id, Json polygon, const Json& parent, double baseHeightM) {
    Json d = roofRecord(id, std::move(polygon), "pitched", 15, 0);
    d["dormerKind"] = "gable";
    d["parentRoofId"] = parent;
    d["baseHeightM"] = baseHeightM;
    return d;
}

}  // namespace

TEST(ApproxShading, ReferenceDaysAreTheFifteenths) {
    // Day numbers count from 1 in a year without a leap day: 15 February is 31 + 15 = 46, 15 March
    // 59 + 15 = 74.
    EXPECT_EQ(approxReferenceDayNumbers(),
              (std::vector<int>{15, 46, 74, 105, 135, 166, 196, 227, 258, 288, 319, 349}));
}

TEST(ApproxShading, SteepnessOnlyForPitchedRoofs) {
    const Json planner = shadingPlanner();
    // The limit lies above 87° and at or below 88°, and a flat mounting passes with the same 88.
    // messageOf gives an empty string when nothing was thrown.
    EXPECT_EQ(messageOf([&] { makeApproxShadingSurface(southRoof("a", 10, 6, "pitched", 88), planner); }), kTooSteep);
    EXPECT_EQ(messageOf([&] { makeApproxShadingSurface(southRoof("a", 10, 6, "pitched", 87), planner); }), "");
    EXPECT_EQ(messageOf([&] { makeApproxShadingSurface(southRoof("a", 10, 6, "flat", 88), planner); }), "");
}

TEST(ApproxShading, BandIntervalsMergeWhenTouching) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> in;
        std::vector<std::pair<double, double>> out;
    };
    // A gap of 1e-6 is closed and one of 2e-6 stays open. In the last case the input has to be
    // sorted first, and the nested 0.5 to 1.0 must not pull the end of 0 to 2 back to 1.
    const std::vector<Case> cases = {
        {"1e-6 apart", {{0.0, 1.0}, {1.0 + 1e-6, 2.0}}, {{0.0, 2.0}}},
        {"2e-6 apart", {{0.0, 1.0}, {1.0 + 2e-6, 2.0}}, {{0.0, 1.0}, {1.0 + 2e-6, 2.0}}},
        {"unsorted and nested", {{3.0, 4.0}, {0.0, 2.0}, {0.5, 1.0}}, {{0.0, 2.0}, {3.0, 4.0}}},
    };
    for (const Case& c : cases) {
        ApproxShadeBand band;
        band.intervals = c.in;
        mergeBandIntervals(band);
        EXPECT_EQ(band.intervals, c.out) << c.name;
    }
}

TEST(ApproxShading, RowsBlockTheRowBehindButNeverThemselves) {
    const ApproxShadeBand front = rowBand(0.0, 1.0);
    const ApproxShadeBand own = rowBand(2.0, 1.0);
    // The point sits 0.25 m behind the front edge of its row, at z = 0.294. Towards a 10° sun the
    // ray rises 1.25 * 0.176 = 0.22 on its way to the front row's rear edge at y = 1, reaching
    // 0.515, while that edge is at 0.727, so it is blocked. At 60° it rises 2.17 and clears the
    // edge.
    const Vec3 point{5.0, 2.25, 0.15 + 0.25 * kTan30};  // on its own row
    const Vec3 low = frameSunFromFront(10.0);
    // The ray starts on the plane of its own row, so contact at the start must not count as a hit.
    EXPECT_FALSE(approxBandBlocksRay(own, point, low));
    EXPECT_TRUE(approxBandBlocksRay(front, point, low));
    // A high sun passes over the front row; beside the modules nothing blocks.
    EXPECT_FALSE(approxBandBlocksRay(front, point, frameSunFromFront(60.0)));
    // The bands reach from x = 0 to 10, so a ray at x = 12 misses them although its height is the
    // same.
    EXPECT_FALSE(approxBandBlocksRay(front, {12.0, point.y, point.z}, low));
}

TEST(ApproxShading, PrismBlocksBetweenBaseAndTop) {
    // The footprint covers v from -3 to -2, in front of the test points, and the body reaches from
    // 0 up to 5. Under a 45° sun a ray rises as much as it advances: from y = 0, z = 1 it is at 3
    // to 4 over the footprint and is blocked, while from z = 4.5 it arrives at 6.5 and passes.
    const ApproxObstaclePrism prism = makeApproxObstaclePrism({{0, -3}, {1, -3}, {1, -2}, {0, -2}}, 0.0, 5.0);
    EXPECT_EQ(prism.box.minV, -3.0);
    EXPECT_EQ(prism.box.maxU, 1.0);
    const Vec3 sun = frameSunFromFront(45.0);
    EXPECT_TRUE(approxPrismBlocksRay(prism, {0.5, 0.0, 1.0}, sun));   // the ray crosses the footprint
    EXPECT_TRUE(approxPrismBlocksRay(prism, {0.5, -2.5, 1.0}, sun));  // starts inside it
    EXPECT_FALSE(approxPrismBlocksRay(prism, {0.5, 0.0, 5.0}, sun));  // at the top
    EXPECT_FALSE(approxPrismBlocksRay(prism, {0.5, 0.0, 4.5}, sun));  // passes above
    EXPECT_FALSE(approxPrismBlocksRay(prism, {3.0, 0.0, 1.0}, sun));  // beside it
    // The y component is positive here, so the ray leads away from the footprint and must not be
    // traced backwards into it.
    EXPECT_FALSE(approxPrismBlocksRay(prism, {0.5, 0.0, 1.0}, {0.0, 0.7071, 0.7071}));  // sun behind
}

TEST(ApproxShading, DormersAsPrisms) {
    Json planner = shadingPlanner();
    Json main = southRoof("m", 12, 7);
    main["baseHeightM"] = 3.0;
    Json other = southRoof("r", 10, 6, "pitched", 30, 0, 20);
    other["roofGroup"] = "Haus";
    // The dormer's foot is 4 m up the main roof, so its base is 3.0 + 4.0 * 0.577 = 5.31.
    Json sameGroup = dormer("d1", rectangle(4, 4, 5.5, 5.5), "m", 3.0 + 4.0 * kTan30);
    sameGroup["roofGroup"] = "Haus";
    const Json onMain = dormer("d2", rectangle(7, 4, 8.5, 5.5), "m", 3.0 + 4.0 * kTan30);
    // No roof has the id "fehlt", so there is no parent plane to stand on and the dormer's own
    // base height of 5.0 has to be used.
    const Json alone = dormer("d3", rectangle(1, 4, 2.5, 5.5), "fehlt", 5.0);
    planner["roofs"] = Json::array({main, other, sameGroup, onMain, alone});
    planner["obstacles"] = Json::array({obstacleRecord(20, 0, 21, 1, 2.0), obstacleRecord(20, 3, 21, 4, 0.0)});

    const ApproxShadingSurface s = makeApproxShadingSurface(other, planner);
    // The obstacle with height, d2 on its main roof, d3 on its own base; d1
    // shares the roof group and the zero-height obstacle casts nothing.
    ASSERT_EQ(s.prisms.size(), 3u);
    const double mainAtDormerFoot = 3.0 + 4.0 * kTan30;
    EXPECT_NEAR(s.prisms[1].base, mainAtDormerFoot, 1e-6);
    EXPECT_NEAR(s.prisms[2].base, 5.0, 1e-12);
    EXPECT_GT(s.prisms[2].top, 5.0);
    // A dormer is no prism of its own roof; d1 shades roofs outside its group.
    EXPECT_EQ(makeApproxShadingSurface(onMain, planner).prisms.size(), 3u);
}

TEST(ApproxShading, SideWithoutModulesAndNightSeeEverything) {
    ApproxShadingSurface s = makeApproxShadingSurface(southRoof("a", 10, 6), shadingPlanner());
    // Without modules there are no points to shade, so the answer is full passage rather than a
    // division by zero.
    EXPECT_EQ(approxDirectTransmission(s, {0.0, -0.7, 0.7}, -1), 1.0);
    s.modules.push_back({0.3, 0.3, 1.134, 1.762});
    // The prism surrounds the module and stands 50 high, so the same sun direction that just gave
    // 1.0 must now give 0.0.
    s.prisms.push_back(makeApproxObstaclePrism({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, 0.0, 50.0));
    EXPECT_EQ(approxDirectTransmission(s, {0.0, -0.7, 0.7}, -1), 0.0);
    EXPECT_EQ(approxDirectTransmission(s, {0.0, -0.7, 0.7}, 1), 1.0);  // one module: side 1 is empty
    EXPECT_EQ(approxDirectTransmission(s, {0.0, -1.0, 0.0}, -1), 1.0);  // sun on the horizon
}

TEST(ApproxShading, ResultOfAHouseWithChimney) {
    const Json planner = chimneyHousePlanner();
    const Json result = computeApproxShading(adoptedProject(planner), calendarDays());

    // The keys are compared as an ordered list, so the order in which the result writes them is
    // part of what is checked.
    EXPECT_EQ(keysOf(result), (std::vector<std::string>{"model", "limits", "ignoredObstacles", "surfaces", "enabled"}));
    EXPECT_EQ(result["model"],
              "Geometrische Direktstrahlung · 12 Referenztage · 4 Punkte/Modul · höchstens 256 Module je Teilfläche");
    EXPECT_EQ(result["ignoredObstacles"], 1);
    EXPECT_EQ(result["enabled"], true);
    ASSERT_EQ(result["surfaces"].size(), 1u);
    const Json& surface = result["surfaces"][0];
    EXPECT_EQ(surface["name"], "Dach a");
    const Json& table = surface["directTransmission"];
    ASSERT_EQ(table.size(), 12u);
    for (const Json& day : table) ASSERT_EQ(day.size(), 24u);
    // Index 5 is the sixth reference day, day 166. Hours without sun keep the value 1.0 rather
    // than 0.
    EXPECT_EQ(table[5][0], 1.0);  // midnight in June
    EXPECT_LT(minimum(table), 1.0);
    // The chimney may take some of the beam but not half of it in any hour, which would point to a
    // misplaced or oversized prism.
    EXPECT_GT(minimum(table), 0.5);
    // A second run from the same planner must give the same text, character for character.
    EXPECT_EQ(writeJson(computeApproxShading(adoptedProject(planner), calendarDays())), writeJson(result));
}

TEST(ApproxShading, ObstacleOnAnotherRoofAndRowsOfAFlatRoof) {
    Json planner = shadingPlanner();
    Json north = southRoof("n", 10, 6, "pitched", 30, 0, 12);
    north["baseHeightM"] = 3.0;
    Json south = southRoof("s", 10, 8, "flat", 30, 0, 0);
    south["rowGap"] = 0.6;
    south["baseHeightM"] = 3.0;
    planner["roofs"] = Json::array({north, south});
    const Json open = computeApproxShading(adoptedProject(planner), calendarDays());
    // The northern roof has to start at exactly 1.0, so that the drop further down can come only
    // from the tower.
    EXPECT_EQ(minimum(open["surfaces"][0]["directTransmission"]), 1.0);
    // Tight rows shade each other in winter.
    EXPECT_LT(minimum(open["surfaces"][1]["directTransmission"]), 1.0);

    // A tower drawn on the southern roof shades the northern one.
    planner["obstacles"] = Json::array({obstacleRecord(4.5, 7.0, 5.5, 7.9, 15.0)});
    const Json towered = computeApproxShading(adoptedProject(planner), calendarDays());
    EXPECT_LT(minimum(towered["surfaces"][0]["directTransmission"]), 1.0);
}

TEST(ApproxShading, EastWestRoofGivesTwoSides) {
    Json planner = shadingPlanner();
    planner["roofs"].push_back(southRoof("b", 4.5, 6.5, "eastWest", 10));
    const Json result = computeApproxShading(adoptedProject(planner), calendarDays());
    ASSERT_EQ(result["surfaces"].size(), 2u);
    EXPECT_EQ(result["surfaces"][0]["name"], "Dach b · Ost");
    EXPECT_EQ(result["surfaces"][1]["name"], "Dach b · West");
    // Each side loses the low sun behind its partner: the eastern faces in
    // the evening, the western ones in the morning.
    const Json& east = result["surfaces"][0]["directTransmission"][5];
    const Json& west = result["surfaces"][1]["directTransmission"][5];
    // The strict comparison also needs the sun to be up at hours 5 and 21, because at night both
    // sides hold 1.0; that is why the June day is used.
    EXPECT_LT(east[21].get<double>(), west[21].get<double>());
    EXPECT_LT(west[5].get<double>(), east[5].get<double>());
}

TEST(ApproxShading, Refusals) {
    Json planner = shadingPlanner();
    planner["roofs"].push_back(southRoof("a", 10, 6));
    const Json project = adoptedProject(planner);
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* sentence;
    };
    // A missing planner, a disabled shading switch or a missing roof record counts as no adoption,
    // while data that no longer agrees with the planner counts as stale. The last case changes
    // nothing and must pass, which proves that the refusals come from the edits.
    const std::vector<Case> cases = {
        {"no planner", [](Json& p) { p.erase("planner"); }, kNoAdoption},
        {"shading off", [](Json& p) { p["planner"]["shadingEnabled"] = false; }, kNoAdoption},
        {"no roof record", [](Json& p) { p["roof"] = nullptr; }, kNoAdoption},
        {"surfaces edited", [](Json& p) { p["system"]["surfaces"][0]["kwp"] = 1.0; }, kStale},
        {"roof moved", [](Json& p) { p["planner"]["roofs"][0]["tilt"] = 35; }, kStale},
        {"current", [](Json&) {}, ""},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so changes do not add up.
        Json p = project;
        c.change(p);
        EXPECT_EQ(messageOf([&] { computeApproxShading(p, calendarDays()); }), c.sentence) << c.name;
    }
}
