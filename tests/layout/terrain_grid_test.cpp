/*
 * Checks the terrain height grid: how it is cut into triangles, how heights are read from them,
 * and what is derived for module tables standing on it. Test grids are simple shapes such as a
 * plane, a peak or a ridge, so that expected heights follow from short sums. Polygons are written
 * in local metres and turned into coordinates with the grid's own projection, because the
 * functions under test take coordinates. Requests outside the grid must fail with one fixed
 * sentence.
 */
#include <gtest/gtest.h>

#include "geo_fixture.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/terrain_grid.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

constexpr const char* kOffGrid = "Fläche liegt außerhalb des Höhenrasters. Gelände erweitern.";

// Heights are indexed by north first and east second, so heights[1][0] belongs to north[1] and
// east[0].
Json terrain(Json east, Json north, Json heights) {
    Json t = Json::object();
    t["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    t["east"] = std::move(east);
    t["north"] = std::move(north);
    t["heights"] = std::move(heights);
    return t;
}

// h = 100 + 0.05·east + 0.02·north on a 4 × 3 grid with uneven spacing.
Json planeTerrain() {
    // The uneven spacing exposes code that assumes equal cells, since gradients come out right
    // only if divided by the real cell size.
    const std::vector<double> east = {-10, 0, 7, 20};
    const std::vector<double> north = {0, 4, 15};
    Json heights = Json::array();
    for (const double n : north) {
        Json row = Json::array();
        for (const double e : east) row.push_back(100 + 0.05 * e + 0.02 * n);
        heights.push_back(row);
    }
    return terrain(Json(east), Json(north), heights);
}

// The detour through coordinates costs a little precision, which is why several range checks below
// allow 1e-6.
Json localToGeo(const TerrainGrid& grid, const std::vector<std::array<double, 2>>& metres) {
    Json polygon = Json::array();
    for (const auto& m : metres) polygon.push_back(latLngJson(grid.projection.toLatLng({m[0], m[1]})));
    return polygon;
}

}  // namespace

TEST(TerrainGrid, OneCellHasTwoTriangles) {
    // The corner of 103.5 is not in the plane of the other three, which would give 103. The two
    // triangles therefore have different slopes, and a mix-up of corners changes the heights read.
    const Json record = terrain(parseJson("[0, 10]"), parseJson("[0, 5]"), parseJson("[[100, 101], [102, 103.5]]"));
    const TerrainGrid grid(record);
    ASSERT_EQ(grid.triangles.size(), 2u);
    EXPECT_DOUBLE_EQ(terrainHeightAt(grid, {0, 0}), 100.0);
    EXPECT_DOUBLE_EQ(terrainHeightAt(grid, {10, 5}), 103.5);
    EXPECT_DOUBLE_EQ(terrainHeightAt(grid, {10, 0}), 101.0);
    EXPECT_DOUBLE_EQ(terrainHeightAt(grid, {0, 5}), 102.0);
    EXPECT_EQ(grid.baseHeight, 100.0);
    EXPECT_EQ(grid.maxHeight, 103.5);
    EXPECT_EQ(terrainTriangles(record).size(), 2u);
    // Both triangles run counter-clockwise, diagonal south-west to north-east.
    EXPECT_GT(grid.triangles[0].determinant, 0.0);
    EXPECT_GT(grid.triangles[1].determinant, 0.0);
    // The second corner of the second triangle is the north-east grid point, which pins the
    // direction of the diagonal.
    EXPECT_EQ(grid.triangles[1].bx, 10.0);
    EXPECT_EQ(grid.triangles[1].by, 5.0);
}

TEST(TerrainGrid, PlaneHeightsAndGradients) {
    const Json record = planeTerrain();
    const TerrainGrid grid(record);
    // Four by three points enclose 3 * 2 cells, and two triangles per cell make 12.
    ASSERT_EQ(grid.triangles.size(), 12u);
    for (const TerrainTriangle& t : grid.triangles) {
        EXPECT_NEAR(t.gradientEast, 0.05, 1e-12);
        EXPECT_NEAR(t.gradientNorth, 0.02, 1e-12);
    }
    // The points cover a grid corner, the inside of a cell, an inner grid point and a place close
    // to the outer edge.
    for (const LocalPoint p : {LocalPoint{-10, 0}, LocalPoint{3.3, 9.1}, LocalPoint{7, 4}, LocalPoint{19.9, 14.9}}) {
        EXPECT_NEAR(terrainHeightAt(grid, p), 100 + 0.05 * p.x + 0.02 * p.y, 1e-9) << p.x << "," << p.y;
    }
    const Json point = latLngJson(grid.projection.toLatLng({5, 5}));
    EXPECT_NEAR(terrainHeightAtLatLng(grid, point), 100.35, 1e-9);
}

TEST(TerrainGrid, OuterToleranceAndDiagonal) {
    const Json record = terrain(parseJson("[0, 10]"), parseJson("[0, 10]"), parseJson("[[0, 0], [0, 10]]"));
    const TerrainGrid grid(record);
    // A point half a micrometre outside still gets a height, two micrometres outside does not. The
    // margin absorbs rounding from the projection without extending the terrain noticeably.
    EXPECT_EQ(messageOf([&] { terrainHeightAt(grid, {-0.5e-6, 5}); }), "");
    EXPECT_EQ(messageOf([&] { terrainHeightAt(grid, {-2e-6, 5}); }), kOffGrid);
    EXPECT_EQ(messageOf([&] { terrainHeightAt(grid, {5, 10 + 2e-6}); }), kOffGrid);
    // On the diagonal the first triangle answers; the second gives the same.
    EXPECT_TRUE(triangleContainsPoint(grid.triangles[0], {4, 4}));
    // With these corners the height equals north below the diagonal and east above it. At (4, 4)
    // both give 4, so the choice of triangle can't cause a jump.
    EXPECT_DOUBLE_EQ(terrainHeightAt(grid, {4, 4}), triangleHeightAt(grid.triangles[0], {4, 4}));
    EXPECT_DOUBLE_EQ(triangleHeightAt(grid.triangles[0], {4, 4}), triangleHeightAt(grid.triangles[1], {4, 4}));
}

TEST(TerrainGrid, MalformedRecordsDoNotCrash) {
    // The records are, in turn, null, short of a second east value, short of heights, and of the
    // wrong types. Building the grid must not throw for them, and the failure comes later, when a
    // height is asked for.
    const Json records[] = {Json(), parseJson("{\"east\": [0], \"north\": [0, 1]}"),
                            parseJson("{\"east\": [0, 1], \"north\": [0, 1], \"heights\": [[1]]}"),
                            parseJson("{\"east\": \"x\", \"north\": [0, 1], \"heights\": 3}")};
    for (const Json& record : records) {
        const TerrainGrid grid(record);
        const std::string message = messageOf([&] { terrainHeightAt(grid, {0.5, 0.5}); });
        if (grid.triangles.empty()) {
            EXPECT_EQ(message, kOffGrid);
        }
        // An empty polygon has no height range, so it is refused whether or not the grid has
        // triangles.
        EXPECT_EQ(messageOf([&] { groundHeightRangeUnderPolygon(grid, Json::array()); }), kOffGrid);
    }
}

TEST(GroundRange, VerticesPeaksAndRidges) {
    // A peak of 8 m in the middle of a 3 × 3 grid.
    const Json peak = terrain(parseJson("[0, 10, 20]"), parseJson("[0, 10, 20]"),
                              parseJson("[[0, 0, 0], [0, 8, 0], [0, 0, 0]]"));
    const TerrainGrid peakGrid(peak);
    // No corner of this square stands higher than 4, halfway up to the peak. The 8 can only come
    // from the grid point enclosed at (10, 10).
    const auto [peakLo, peakHi] = groundHeightRangeUnderPolygon(peakGrid, localToGeo(peakGrid, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}));
    EXPECT_NEAR(peakHi, 8.0, 1e-9);
    EXPECT_NEAR(peakLo, 0.0, 1e-9);  // (15, 5) lies on the flat south-east cell

    // A ridge of 5 m along east = 10; the polygon spans it without enclosing a grid point.
    const Json ridge = terrain(parseJson("[0, 10, 20]"), parseJson("[0, 10]"), parseJson("[[0, 5, 0], [0, 5, 0]]"));
    const TerrainGrid ridgeGrid(ridge);
    // The corners at east 8 and 12 both stand at 4. The maximum of 5 appears where the polygon's
    // edges cross the ridge, so checking corners and enclosed grid points would miss it.
    const auto [ridgeLo, ridgeHi] =
        groundHeightRangeUnderPolygon(ridgeGrid, localToGeo(ridgeGrid, {{8, 2}, {12, 2}, {12, 4}, {8, 4}}));
    EXPECT_NEAR(ridgeHi, 5.0, 1e-6);
    EXPECT_NEAR(ridgeLo, 4.0, 1e-6);

    // Inside one triangle the range comes from the vertices alone.
    const Json record = planeTerrain();
    const TerrainGrid grid(record);
    const auto [lo, hi] = groundHeightRangeUnderPolygon(grid, localToGeo(grid, {{1, 0.5}, {6, 0.5}, {6, 3}}));
    EXPECT_NEAR(lo, 100 + 0.05 * 1 + 0.02 * 0.5, 1e-6);
    EXPECT_NEAR(hi, 100 + 0.05 * 6 + 0.02 * 3, 1e-6);

    // One corner at east 25 lies past the last grid line at 20. The whole request fails, instead
    // of returning a range for the part that is covered.
    EXPECT_EQ(messageOf([&] { groundHeightRangeUnderPolygon(grid, localToGeo(grid, {{1, 1}, {25, 1}, {3, 3}})); }),
              kOffGrid);
}

TEST(TerrainTables, HeightRecordAndPlannerWrite) {
    Json record = terrain(parseJson("[0, 20]"), parseJson("[0, 20]"), parseJson("[[10.0, 10.4], [10.0, 10.4]]"));
    record["accuracyM"] = 0.1;
    const TerrainGrid grid(record);
    Json roof = Json::object();
    roof["baseHeightM"] = 0.2;
    const Json footprint = localToGeo(grid, {{0, 1}, {20, 1}, {20, 3}, {0, 3}});
    const Json heights = terrainHeightRecord(grid, roof, footprint);
    EXPECT_NEAR(heights["groundMinM"].get<double>(), 10.0, 1e-9);
    EXPECT_NEAR(heights["groundMaxM"].get<double>(), 10.4, 1e-9);
    // The lower edge is a single level for the whole table, and the clearances are its distance to
    // the ground extremes: 10.85 - 10.4 = 0.45 at the high end and 10.85 - 10.0 = 0.85 at the low
    // end.
    EXPECT_NEAR(heights["lowerEdgeElevationM"].get<double>(), 10.85, 1e-9);
    EXPECT_NEAR(heights["clearanceMinM"].get<double>(), 0.45, 1e-12);
    EXPECT_NEAR(heights["clearanceMaxM"].get<double>(), 0.85, 1e-9);
    std::vector<std::string> keys;
    for (auto it = heights.begin(); it != heights.end(); ++it) keys.push_back(it.key());
    // The order counts too. A container sorted by key would put clearanceMaxM first and fail.
    EXPECT_EQ(keys, (std::vector<std::string>{"groundMinM", "groundMaxM", "lowerEdgeElevationM", "clearanceMinM",
                                              "clearanceMaxM"}));

    Json planner = Json::object();
    Json tabled = Json::object();
    tabled["table"] = Json{{"columns", 2}, {"rows", 2}, {"gap", 1.0}};
    tabled["polygon"] = localToGeo(grid, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    tabled["result"] = Json{{"tableLatlngs", Json::array({footprint})}};
    Json empty = tabled;
    empty["result"] = Json{{"tableLatlngs", Json::array()}};
    planner["roofs"] = Json::array({tabled, empty});
    // Both obstacles lie off the grid at 30, one without a height and one with height 0. Neither
    // is raised, so they must not stop the computation.
    planner["obstacles"] = Json::array({Json{{"polygon", localToGeo(grid, {{30, 30}, {31, 30}, {31, 31}})}},
                                        Json{{"heightM", 0}, {"polygon", localToGeo(grid, {{30, 30}, {31, 30}, {31, 31}})}}});
    computeTerrainTableHeights(grid, planner);
    EXPECT_EQ(planner["roofs"][0]["result"]["tableHeights"].size(), 1u);
    // A roof without placed tables gets an empty list, not a missing key.
    EXPECT_EQ(writeJson(planner["roofs"][1]["result"]["tableHeights"]), "[]");

    // A raised obstacle off the grid fails and nothing is written.
    Json failing = planner;
    // The heights from the earlier run are removed first, since a partial write would otherwise
    // put back the same values and go unnoticed.
    failing["roofs"][0]["result"].erase("tableHeights");
    failing["obstacles"][0]["heightM"] = 2.0;
    const Json before = failing;
    EXPECT_EQ(messageOf([&] { computeTerrainTableHeights(grid, failing); }), kOffGrid);
    EXPECT_EQ(writeJson(failing), writeJson(before));

    Json untabled = planner;
    // This roof has no placed tables, yet the missing table record alone is enough for the
    // refusal.
    untabled["roofs"][1].erase("table");
    EXPECT_EQ(messageOf([&] { computeTerrainTableHeights(grid, untabled); }),
              "Gelände benötigt Modultische auf allen Belegungsflächen.");
}

TEST(TerrainStamp, IgnoresOnlyTheReview) {
    Json record = planeTerrain();
    // The stamp is stored in the record it describes. If review were hashed, writing the stamp
    // there would change it at once and it could never match.
    record["review"] = "";
    const std::string stamp = computeTerrainStamp(record);
    EXPECT_EQ(stamp.size(), 64u);
    record["review"] = stamp;
    EXPECT_EQ(computeTerrainStamp(record), stamp);
    record["heights"][0][0] = 100.5;
    EXPECT_NE(computeTerrainStamp(record), stamp);
}
