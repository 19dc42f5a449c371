/*
 * Checks the summary figures of a terrain grid and its export as CSV text. Planes with known
 * gradients give exact values for slope and aspect, and a single raised point separates the
 * steepest triangle from the mean plane.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geo_fixture.hpp"
#include "layout/terrain_statistics.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// h = 100 + a·east + b·north on a 3 × 3 grid.
Json planeTerrain(double a, double b) {
    Json terrain = Json::object();
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    terrain["east"] = Json::array({0.0, 10.0, 20.0});
    terrain["north"] = Json::array({0.0, 10.0, 20.0});
    Json heights = Json::array();
    for (const double n : {0.0, 10.0, 20.0}) {
        Json row = Json::array();
        for (const double e : {0.0, 10.0, 20.0}) row.push_back(100.0 + a * e + b * n);
        heights.push_back(row);
    }
    terrain["heights"] = heights;
    return terrain;
}

}  // namespace

TEST(TerrainStatistics, MeanPlaneSlopeAndAspect) {
    // Aspect is the downhill direction in compass degrees: ground rising to the north faces south,
    // 180, and ground rising to the east faces west, 270.
    const Json north = terrainStatistics(TerrainGrid(planeTerrain(0, 0.1)));
    EXPECT_NEAR(north["slope"].get<double>(), std::atan(0.1) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(north["aspect"].get<double>(), 180.0, 1e-9);
    EXPECT_EQ(north["min"], 100.0);
    EXPECT_NEAR(north["max"].get<double>(), 102.0, 1e-12);
    EXPECT_NEAR(terrainStatistics(TerrainGrid(planeTerrain(0.1, 0)))["aspect"].get<double>(), 270.0, 1e-9);
    const Json flat = terrainStatistics(TerrainGrid(planeTerrain(0, 0)));
    EXPECT_EQ(flat["slope"], 0.0);
    // Level ground has no downhill direction, so a fixed 180 is expected.
    EXPECT_EQ(flat["aspect"], 180.0);
    std::vector<std::string> keys;
    for (auto it = flat.begin(); it != flat.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"min", "max", "slope", "aspect", "maxSlope"}));

    Json bumpy = planeTerrain(0, 0);
    bumpy["heights"][1][1] = 104.0;
    const Json stats = terrainStatistics(TerrainGrid(bumpy));
    // The square root of 0.4² + 0.4² is about 0.566, a slope of roughly 29.5 degrees.
    EXPECT_GE(stats["maxSlope"].get<double>(), stats["slope"].get<double>());
    // The steepest triangles rise 0.4 per metre both east and north.
    EXPECT_NEAR(stats["maxSlope"].get<double>(), std::atan(std::sqrt(0.32)) * 180 / M_PI, 1e-9);
}

TEST(TerrainStatistics, CsvText) {
    Json terrain = parseJson(R"({"east": [0, 10], "north": [0, 5], "heights": [[100, 101], [102, 103.5]]})");
    EXPECT_EQ(exportTerrainCsv(terrain), "east_m,north_m,elevation_m\n0,0,100\n10,0,101\n0,5,102\n10,5,103.5");
    // Numbers keep their stored form: the integer 100 prints without decimals, while 10.0 keeps
    // its zero. East runs fastest, and no line break follows the last row.
    terrain["heights"][0][0] = 10.0;
    EXPECT_EQ(exportTerrainCsv(terrain), "east_m,north_m,elevation_m\n0,0,10.0\n10,0,101\n0,5,102\n10,5,103.5");
}
