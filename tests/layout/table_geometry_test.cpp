/*
 * Checks the module table geometry, the facing of roof surfaces, the obstacles that bear on a
 * roof, and the layout stamp. The tests build small planner records, change one field at a time
 * and compare the result with hand-computed values. The geometry tests read a roof with a 3 by 2
 * table, while the stamp test keeps mutating one planner and hashes the same roof again after each
 * step.
 */
#include <gtest/gtest.h>

#include "layout/layout_stamp.hpp"
#include "layout/table_geometry.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

Json tableRoof(const std::string& mounting) {
    Json roof = roofRecord("g", rectangle(0, 0, 30, 20), mounting, 20);
    roof["table"] = parseJson(R"({"columns": 3, "rows": 2})");
    return roof;
}

}  // namespace

TEST(TableGeometry, GroundAndEastWestTables) {
    const Json planner = basePlanner();
    const TableGeometry ground(tableRoof("ground"), planner, "portrait");
    EXPECT_NEAR(ground.tableWidth, 3.442, 1e-12);
    EXPECT_NEAR(ground.tableDepth, 2 * 1.762 * cosDegrees(20) + 0.02 * cosDegrees(20), 1e-12);
    EXPECT_NEAR(ground.tableDepth, 3.3303, 1e-4);
    EXPECT_EQ(ground.modulesPerTable, 6);
    EXPECT_EQ(ground.tableSideGap, 0.02);

    const Json eastWestRoof = tableRoof("eastWest");
    const TableGeometry ew(eastWestRoof, planner, "portrait");
    // Two sloping sides of 3.3303 each plus a level 0.02 between them give 6.6805, so the ridge
    // gap is not shortened by the tilt.
    EXPECT_NEAR(ew.tableDepth, 6.6805, 1e-4);
    EXPECT_EQ(ew.modulesPerTable, 12);
    EXPECT_EQ(modulesPerLayoutUnit(eastWestRoof), 12);
    // Side one grows from v upward, side two from the far edge downward.
    const auto positions = ew.modulePositions(1.0, 2.0);
    ASSERT_EQ(positions.size(), 12u);
    const double p = 1.762 * cosDegrees(20);
    EXPECT_DOUBLE_EQ(positions[0].v, 2.0);
    // Entries alternate between the two sides, so index 1 is the first module of side two and
    // index 2 the next column of side one. With three columns, the second row starts at index 6.
    EXPECT_NEAR(positions[1].v, 2.0 + ew.tableDepth - p, 1e-12);
    EXPECT_NEAR(positions[2].u, 1.0 + 1.154, 1e-12);
    EXPECT_NEAR(positions[6].v, 2.0 + p + 0.02 * cosDegrees(20), 1e-12);
    EXPECT_NEAR(positions[7].v, 2.0 + ew.tableDepth - 2 * p - 0.02 * cosDegrees(20), 1e-12);
    // Landscape swaps the module sides.
    EXPECT_NEAR(TableGeometry(tableRoof("ground"), planner, "landscape").tableWidth, 3 * 1.762 + 0.04, 1e-12);
}

TEST(TableGeometry, UnitsAndFaceAzimuths) {
    Json roof = roofRecord("a", rectangle(0, 0, 10, 5), "eastWest", 10, 30);
    EXPECT_EQ(modulesPerLayoutUnit(roof), 2);
    EXPECT_EQ(surfaceAzimuth(roof, 0), -90.0);
    EXPECT_EQ(surfaceAzimuth(roof, 1), 90.0);
    // pairAzimuth replaces the default of -90 for face 0. Face 1 is the opposite direction wrapped
    // into -180 up to but excluding 180: 170 + 180 = 350 becomes -10.
    roof["pairAzimuth"] = 170;
    EXPECT_EQ(surfaceAzimuth(roof, 1), -10.0);
    roof["mounting"] = "pitched";
    EXPECT_EQ(modulesPerLayoutUnit(roof), 1);
    EXPECT_EQ(surfaceAzimuth(roof, 0), 30.0);
    roof["azimuth"] = 0;
    EXPECT_EQ(surfaceAzimuth(roof, 1), -180.0);
    roof["azimuth"] = 180;
    EXPECT_EQ(surfaceAzimuth(roof, 1), 0.0);
}

TEST(TableGeometry, ObstaclesAndDormersThatBearOnARoof) {
    Json planner = basePlanner();
    planner["roofs"].push_back(roofRecord("a", rectangle(0, 0, 10, 5)));
    planner["roofs"].push_back(roofRecord("b", rectangle(20, 0, 30, 5)));
    Json dormer = roofRecord("d", rectangle(2, 1, 4, 3));
    dormer["parentRoofId"] = "a";
    dormer["dormerKind"] = "gable";
    planner["roofs"].push_back(dormer);
    // An obstacle without roofId counts for both roofs, even though this one lies outside roof b.
    // There is no test of position, which is why roof b also gets two entries.
    planner["obstacles"].push_back(Json{{"polygon", rectangle(1, 1, 2, 2)}});
    planner["obstacles"].push_back(Json{{"polygon", rectangle(21, 1, 22, 2)}, {"roofId", "b"}, {"clearanceM", 0.2}});

    const Json onA = collectRoofObstacles(planner["roofs"][0], planner);
    ASSERT_EQ(onA.size(), 2u);
    EXPECT_EQ(onA[0]["polygon"], planner["obstacles"][0]["polygon"]);
    // A dormer without parentClearanceM enters the list with 0.3, and its clearance must print as
    // exactly that.
    EXPECT_EQ(writeJson(onA[1]["clearanceM"]), "0.3");
    EXPECT_EQ(onA[1]["polygon"], dormer["polygon"]);
    EXPECT_EQ(collectRoofObstacles(planner["roofs"][1], planner).size(), 2u);
    EXPECT_EQ(dormersOf(planner["roofs"][0], planner).size(), 1u);

    // Without an id no dormer can name this roof as its parent, and the obstacle bound to b stays
    // out, which leaves the unbound one.
    Json withoutId = planner["roofs"][0];
    withoutId.erase("id");
    EXPECT_EQ(dormersOf(withoutId, planner).size(), 0u);
    EXPECT_EQ(collectRoofObstacles(withoutId, planner).size(), 1u);
}

TEST(LayoutStamp, FollowsWhatTheLayoutDependsOn) {
    Json planner = basePlanner();
    planner["roofs"].push_back(roofRecord("a", rectangle(0, 0, 10, 5)));
    planner["roofs"].push_back(roofRecord("b", rectangle(0, 0, 10, 5)));
    // The planner is captured by reference, so each call sees the edits made since the last one.
    const auto stamp = [&planner](std::size_t i) { return computeLayoutStamp(planner["roofs"][i], planner); };
    const std::string a = stamp(0);
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Roofs a and b differ in id and now in name, yet share a stamp, so neither field may enter
    // the hash.
    planner["roofs"][1]["name"] = "Anders";
    EXPECT_EQ(stamp(1), a);

    planner["maxKwp"] = 5.0;
    EXPECT_EQ(stamp(0), a);
    // A null rowGap hashes like a missing one, but a null pairAzimuth does not. The key is erased
    // again so that later comparisons start from the original stamp.
    planner["roofs"][0]["rowGap"] = nullptr;
    EXPECT_EQ(stamp(0), a);
    planner["roofs"][0]["pairAzimuth"] = nullptr;
    EXPECT_NE(stamp(0), a);
    planner["roofs"][0].erase("pairAzimuth");
    planner["roofs"][0]["tilt"] = 30.0;
    EXPECT_EQ(stamp(0), a);

    planner["obstacles"].push_back(Json{{"polygon", rectangle(1, 1, 2, 2)}, {"roofId", "b"}});
    EXPECT_EQ(stamp(0), a);
    planner["obstacles"].push_back(Json{{"polygon", rectangle(3, 1, 4, 2)}});
    const std::string withObstacle = stamp(0);
    EXPECT_NE(withObstacle, a);

    Json dormer = roofRecord("d", rectangle(5, 1, 7, 3));
    dormer["parentRoofId"] = "a";
    dormer["dormerKind"] = "gable";
    planner["roofs"].push_back(dormer);
    const std::string withDormer = stamp(0);
    EXPECT_NE(withDormer, withObstacle);
    // Writing out the default of 0.3 must not make a stored layout look outdated, whereas 0.4
    // must.
    planner["roofs"][2]["parentClearanceM"] = 0.3;
    EXPECT_EQ(stamp(0), withDormer);
    planner["roofs"][2]["parentClearanceM"] = 0.4;
    EXPECT_NE(stamp(0), withDormer);
}
