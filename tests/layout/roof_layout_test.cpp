/*
 * Lays out single roofs with layoutRoof and checks the result in both of its forms: rectangles in
 * the roof plane, with u along the eave and v up the slope, and corners in latitude and longitude.
 * The roof is handed in beside the planner, which supplies the module data, layout version,
 * obstacles and dormers, so the roof itself need not be in the planner's list. Expected numbers
 * follow from a module of 1.134 × 1.762 m and a margin of 0.3 m. Plane values are rounded to
 * millimetres, hence the small tolerances.
 */
#include <gtest/gtest.h>

#include "layout/roof_layout.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

Json layoutOf(const Json& roof, const Json& planner) { return layoutRoof(roof, planner); }

// Every module rectangle of a result in the roof plane.
struct Rect {
    // Low corner u and v, then the extent w along u and d along v, in metres.
    double u, v, w, d;
};
// Keeps the order of the result, which the row and pair checks depend on.
std::vector<Rect> planeModules(const Json& result) {
    std::vector<Rect> out;
    for (const Json& m : result["plane"]["modules"]) {
        out.push_back({m[0].get<double>(), m[1].get<double>(), m[2].get<double>(), m[3].get<double>()});
    }
    return out;
}

}  // namespace

TEST(RoofLayout, WorkedExampleDependsOnTheLayoutVersion) {
    // 10 m along the eave, 6 m up the slope, portrait modules.
    const Json roof = southRoof("r", 10, 6, "pitched", 30);
    const Json v1 = layoutOf(roof, basePlanner(1, "portrait"));
    EXPECT_EQ(v1["count"], 16);
    // Between the margins 9.4 × 5.4 m remain. Eight modules take 9.072 m and a ninth does not fit;
    // three rows take 5.286 m. That makes 8 × 3 = 24.
    const Json v2 = layoutOf(roof, basePlanner(2, "portrait"));
    EXPECT_EQ(v2["count"], 24);
    EXPECT_EQ(v2["orientation"], "portrait");
    EXPECT_FALSE(v2.contains("rowGap"));
    EXPECT_NEAR(v2["kwp"].get<double>(), 24 * 0.49, 1e-12);
    // Eight columns from the lowest row up, each row from its low-u end.
    const auto modules = planeModules(v2);
    ASSERT_EQ(modules.size(), 24u);
    for (std::size_t i = 1; i < modules.size(); ++i) {
        // Exact comparison is fine here, as modules of one row carry the same rounded v.
        const bool sameRow = modules[i].v == modules[i - 1].v;
        EXPECT_TRUE(sameRow ? modules[i].u > modules[i - 1].u : modules[i].v > modules[i - 1].v);
    }
    for (const Rect& m : modules) {
        // Half a millimetre is the largest error that rounding to millimetres can cause.
        EXPECT_GE(m.u, 0.3 - 0.0005);
        EXPECT_LE(m.u + m.w, 9.7 + 0.0005);
        EXPECT_GE(m.v, 0.3 - 0.0005);
        EXPECT_LE(m.v + m.d, 5.7 + 0.0005);
        EXPECT_EQ(m.w, 1.134);
        EXPECT_EQ(m.d, 1.762);
    }
    // Version 3 can only add modules.
    EXPECT_GE(layoutOf(roof, basePlanner(3, "portrait"))["count"].get<int>(), 24);
}

// The limit lies between 120,000 and 132,000 m² for these settings. The smaller roof must still be
// filled completely enough to pass 50,000 modules, so the guard cannot simply be lowered.
TEST(RoofLayout, SizeGuard) {
    Json planner = basePlanner(1, "portrait");
    const Json fits = southRoof("r", 400, 300, "pitched", 0);
    EXPECT_GT(layoutOf(fits, planner)["count"].get<int>(), 50000);
    const Json tooBig = southRoof("r", 400, 330, "pitched", 0);
    EXPECT_EQ(messageOf([&] { layoutOf(tooBig, planner); }), "Dachfläche zu groß; kleinere Teilflächen zeichnen.");
    // Also before a manual layout is looked at.
    Json manual = tooBig;
    manual["manualLayout"] = Json{{"stamp", std::string(64, '0')}, {"orientation", "portrait"}, {"modules", Json::array()}};
    EXPECT_EQ(messageOf([&] { layoutOf(manual, planner); }), "Dachfläche zu groß; kleinere Teilflächen zeichnen.");
}

TEST(RoofLayout, OrientationChoice) {
    // A square where both orientations hold the same count: portrait wins.
    const Json square = southRoof("r", 3.6, 3.6, "pitched", 0);
    const Json planner = basePlanner(2, "auto");
    const Json portrait = layoutOf(square, planner);
    EXPECT_EQ(portrait["orientation"], "portrait");
    EXPECT_EQ(portrait["count"], layoutOf(square, basePlanner(2, "landscape"))["count"]);
    // A wide, low strip only holds landscape modules.
    const Json strip = southRoof("r", 8, 1.8, "pitched", 0);
    const Json landscape = layoutOf(strip, planner);
    EXPECT_EQ(landscape["orientation"], "landscape");
    EXPECT_EQ(landscape["count"], 4);
    // Entry 2 is the width along the eave, here the long side of the module.
    EXPECT_EQ(landscape["plane"]["modules"][0][2], 1.762);
    // Nothing fits: count 0, orientation portrait even when landscape was asked.
    const Json tiny = southRoof("r", 1.5, 1.5, "pitched", 0);
    const Json none = layoutOf(tiny, basePlanner(2, "landscape"));
    EXPECT_EQ(none["count"], 0);
    EXPECT_EQ(none["orientation"], "portrait");
    EXPECT_EQ(none["kwp"], 0.0);
    EXPECT_EQ(none["moduleArea"], 0.0);
    EXPECT_TRUE(none["latlngs"].empty());
}

TEST(RoofLayout, FlatRoofRowGapAndEastWestPairs) {
    Json planner = basePlanner(2, "portrait");
    const Json flat = southRoof("f", 12, 12, "flat", 30);
    const Json result = layoutOf(flat, planner);
    // The raised edge stands 1.762 × sin 30° = 0.881 m high; divided by tan 18° ≈ 0.325 this gives
    // about 2.711 m between rows.
    const double gap = 1.762 * std::sin(30 * std::numbers::pi / 180) / std::tan(18 * std::numbers::pi / 180);
    EXPECT_NEAR(result["rowGap"].get<double>(), 2.7114, 1e-4);
    EXPECT_DOUBLE_EQ(result["rowGap"].get<double>(), gap);
    const auto modules = planeModules(result);
    ASSERT_FALSE(modules.empty());
    // A tilted module covers less of the plane: 1.762 × cos 30° ≈ 1.526 m.
    EXPECT_NEAR(modules[0].d, 1.762 * cosDegrees(30), 0.0005);
    // On a flat roof the tilt belongs to the modules, not the surface, so the area is not divided
    // by a cosine.
    EXPECT_EQ(result["areaTrue"], result["areaMap"]);

    Json eastWest = roofRecord("e", rectangle(0, 0, 12, 12), "eastWest", 10, 0);
    const Json pairs = layoutOf(eastWest, planner);
    EXPECT_EQ(pairs["rowGap"], 0.4);
    const auto pm = planeModules(pairs);
    ASSERT_GE(pm.size(), 4u);
    // An odd count would mean half a pair was placed.
    ASSERT_EQ(pm.size() % 2, 0u);
    // Depth of one tilted module seen from above, about 1.735 m. The halves of a pair follow each
    // other in the list at the same u, with 0.02 m between them.
    const double s = 1.762 * cosDegrees(10);
    EXPECT_NEAR(pm[1].v - pm[0].v, s + 0.02, 0.001);
    EXPECT_EQ(pm[1].u, pm[0].u);
    // The next row of pairs starts 0.4 m behind the pair.
    double nextRow = 0;
    // Finds the first module clearly behind the second half of the first pair; the 0.01 m skips
    // rounding differences. Without a further row nextRow stays 0 and the check below fails.
    for (const Rect& m : pm) {
        if (m.v > pm[1].v + 0.01) {
            nextRow = m.v;
            break;
        }
    }
    // Two depths, the gap inside the pair and the row gap: 2 × 1.735 + 0.02 + 0.4 ≈ 3.89 m.
    EXPECT_NEAR(nextRow - pm[0].v, 2 * s + 0.02 + 0.4, 0.001);
    // A stored row gap wins.
    eastWest["rowGap"] = 1;
    EXPECT_EQ(layoutOf(eastWest, planner)["rowGap"], 1.0);
}

TEST(RoofLayout, TablesStayWhole) {
    Json planner = basePlanner(2, "portrait");
    Json ground = withTable(southRoof("g", 20, 10, "ground", 20), 3, 2, 0.02, 2.0);
    const Json result = layoutOf(ground, planner);
    const int count = result["count"];
    ASSERT_GT(count, 0);
    // A table has 3 × 2 = 6 modules. A remainder would mean that a table was cut to fit.
    EXPECT_EQ(count % 6, 0);
    EXPECT_EQ(result["tableCount"], count / 6);
    EXPECT_EQ(result["tableLatlngs"].size(), static_cast<std::size_t>(count / 6));
    EXPECT_EQ(result["plane"]["tables"].size(), static_cast<std::size_t>(count / 6));
    // Width 3.442 + 0.6 margin: five tables fit along 20 m, two rows in 10 m.
    EXPECT_EQ(result["tableCount"], 10);
    const Json& table = result["plane"]["tables"][0];
    // Three module widths and two gaps: 3 × 1.134 + 2 × 0.02 = 3.442 m.
    EXPECT_EQ(table[2], 3.442);
    EXPECT_EQ(table[0], result["plane"]["modules"][0][0]);
}

TEST(RoofLayout, ObstacleClearances) {
    Json planner = basePlanner(2, "portrait");
    Json roof = southRoof("r", 10, 6, "pitched", 0);
    planner["roofs"].push_back(roof);
    const int free = layoutOf(roof, planner)["count"];
    // The obstacle asks for no clearance at all, yet 0.05 m is kept as the least distance.
    planner["obstacles"].push_back(Json{{"polygon", rectangle(4.8, 2.8, 5.2, 3.2)}, {"clearanceM", 0}});
    const Json blocked = layoutOf(roof, planner);
    EXPECT_LT(blocked["count"].get<int>(), free);
    // Every module keeps at least 0.05 m from the obstacle.
    for (const Rect& m : planeModules(blocked)) {
        // Two upright rectangles are apart as soon as one of the four sides leaves enough room,
        // hence the chain of alternatives. The 2 mm absorb rounding.
        const bool apart = m.u + m.w + 0.05 <= 4.8 + 0.002 || m.u - 0.05 >= 5.2 - 0.002 ||
                           m.v + m.d + 0.05 <= 2.8 + 0.002 || m.v - 0.05 >= 3.2 - 0.002;
        EXPECT_TRUE(apart);
    }
    ASSERT_EQ(blocked["plane"]["obstacles"].size(), 1u);
    // With tilt 0 and a south-facing roof starting at the origin, plane coordinates equal the
    // drawn metres.
    EXPECT_EQ(blocked["plane"]["obstacles"][0][0], Json::array({4.8, 2.8}));

    // A dormer keeps its parent clearance and reduces both areas.
    Json dormer = roofRecord("d", rectangle(1, 1, 3, 3));
    dormer["parentRoofId"] = "r";
    dormer["dormerKind"] = "gable";
    // Clears the obstacle so that the changes below come from the dormer alone. The dormer is
    // found through the planner's roof list by its parent id.
    planner["obstacles"] = Json::array();
    planner["roofs"].push_back(dormer);
    const Json withDormer = layoutOf(roof, planner);
    // The dormer takes 2 × 2 m from 10 × 6 m. Map and true area lose the same amount because the
    // roof has no tilt.
    EXPECT_NEAR(withDormer["areaMap"].get<double>(), 60 - 4, 1e-6);
    EXPECT_NEAR(withDormer["areaTrue"].get<double>(), 60 - 4, 1e-6);
    for (const Rect& m : planeModules(withDormer)) {
        const bool apart = m.u + m.w + 0.3 <= 1 + 0.002 || m.u - 0.3 >= 3 - 0.002 || m.v + m.d + 0.3 <= 1 + 0.002 ||
                           m.v - 0.3 >= 3 - 0.002;
        EXPECT_TRUE(apart);
    }
}

TEST(RoofLayout, FrameOfAnEastFacingRoofAndPitchedAreas) {
    // Facing east: u runs north, v runs west.
    Json roof = roofRecord("r", rectangle(0, 0, 6, 10), "pitched", 30, -90);
    const Json result = layoutOf(roof, basePlanner(2, "portrait"));
    const Json& polygon = result["plane"]["polygon"];
    ASSERT_EQ(polygon.size(), 4u);
    EXPECT_NEAR(polygon[1][1].get<double>(), -6 / cosDegrees(30), 0.001);  // east of the origin: down the slope
    EXPECT_NEAR(polygon[3][0].get<double>(), 10, 0.001);                   // north of the origin: along the eave
    // 60 m² on the map become 60 / cos 30° ≈ 69.28 m² on the slope.
    EXPECT_NEAR(result["areaTrue"].get<double>(), result["areaMap"].get<double>() / cosDegrees(30), 1e-6);
}

TEST(RoofLayout, SameInputSameBytes) {
    Json planner = basePlanner(3, "auto");
    // Slanted edges, an azimuth of 10° and automatic orientation bring rotation and choices
    // between candidates into play. Comparing the text reveals a difference in the last digit.
    Json roof = roofRecord("r", geoPolygon({{0, 0}, {14, 0}, {14, 5}, {7, 9}, {0, 5}}), "pitched", 40, 10);
    planner["obstacles"].push_back(Json{{"polygon", rectangle(3, 2, 3.6, 2.6)}, {"clearanceM", 0.1}});
    EXPECT_EQ(writeJson(layoutOf(roof, planner)), writeJson(layoutOf(roof, planner)));
}

TEST(RoofLayout, ResultKeyOrderAndMillimetres) {
    const auto keysOf = [](const Json& object) {
        std::vector<std::string> keys;
        for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
        return keys;
    };
    // A roof with tables has four extra entries: tableCount, rowGap and tableLatlngs, and tables
    // inside the plane. The pitched roof further down must not have them.
    const Json tables = layoutOf(withTable(southRoof("g", 20, 10, "ground", 20), 3, 2), basePlanner());
    EXPECT_EQ(keysOf(tables), (std::vector<std::string>{"count", "tableCount", "rowGap", "orientation", "kwp", "areaMap",
                                                        "areaTrue", "moduleArea", "latlngs", "tableLatlngs", "plane"}));
    EXPECT_EQ(keysOf(tables["plane"]), (std::vector<std::string>{"tables", "polygon", "modules", "obstacles"}));
    const Json pitched = layoutOf(southRoof("r", 10, 6, "pitched", 33), basePlanner());
    EXPECT_EQ(keysOf(pitched), (std::vector<std::string>{"count", "orientation", "kwp", "areaMap", "areaTrue",
                                                         "moduleArea", "latlngs", "plane"}));
    EXPECT_EQ(keysOf(pitched["plane"]), (std::vector<std::string>{"polygon", "modules", "obstacles"}));
    for (const Json& rect : tables["plane"]["modules"]) {
        for (const Json& x : rect) {
            const double scaled = x.get<double>() * 1000;
            EXPECT_NEAR(scaled, std::round(scaled), 1e-6);
            // Rounding a small negative number can leave −0.0, which numeric comparisons do not
            // notice.
            EXPECT_FALSE(std::signbit(x.get<double>()) && x.get<double>() == 0.0);
        }
    }
    // Corners run (u, v), (u + w, v), (u + w, v + d), (u, v + d).
    EXPECT_EQ(pitched["latlngs"][0].size(), 4u);
    // Entry 0 of a point is latitude, entry 1 longitude. On a south-facing roof u runs east and v
    // north, so longitude grows from the first corner to the second and latitude from the second
    // to the third.
    EXPECT_LT(pitched["latlngs"][0][0][1].get<double>(), pitched["latlngs"][0][1][1].get<double>());
    EXPECT_LT(pitched["latlngs"][0][1][0].get<double>(), pitched["latlngs"][0][2][0].get<double>());
}

TEST(RoofLayout, RowWiseOffsetsFollowASlantedEdge) {
    // A parallelogram: each row of modules starts further east.
    const Json roof = roofRecord("p", geoPolygon({{0, 0}, {9.7, 0}, {14.7, 6}, {5, 6}}), "pitched", 0, 0);
    // Three rows fit up the slope. Version 3 reaches six modules in each, 18 in total; version 2
    // loses two of them on the slanted sides.
    const int v2 = layoutOf(roof, basePlanner(2, "portrait"))["count"];
    const Json v3 = layoutOf(roof, basePlanner(3, "portrait"));
    EXPECT_EQ(v2, 16);
    EXPECT_EQ(v3["count"], 18);
}
