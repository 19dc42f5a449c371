/*
 * Sums the triangles of a grid into one area-weighted mean plane for slope and aspect, and writes
 * a terrain record out as CSV text. The statistics work on the built TerrainGrid, while the export
 * reads the raw record and so checks its shape itself.
 */
#include "layout/terrain_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantero {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

void appendValue(std::string& out, const Json& value) {
    out += value.is_number() ? numberText(value) : std::string("0");
}

}  // namespace

Json terrainStatistics(const TerrainGrid& grid) {
    double area = 0.0, east = 0.0, north = 0.0, steepest = 0.0;
    for (const TerrainTriangle& t : grid.triangles) {
        // Half the absolute cross product is the area in plan view, so large triangles weigh more:
        // gradients 0.1 on 1 m² and 0.3 on 3 m² average to 0.25.
        const double a = std::fabs((t.bx - t.ax) * (t.cy - t.ay) - (t.by - t.ay) * (t.cx - t.ax)) / 2.0;
        area += a;
        east += t.gradientEast * a;
        north += t.gradientNorth * a;
        steepest = std::max(steepest, terrainSlopeDegrees(t));
    }
    const double gE = east / area;
    const double gN = north / area;
    // The negated gradients point downhill, and atan2 with east first counts clockwise from north:
    // ground rising north with gN 0.1 gives -180, shifted to 180, south.
    const double aspect = std::fmod(std::atan2(-gE, -gN) * kDegreesPerRadian + 360.0, 360.0);
    Json statistics = Json::object();
    statistics["min"] = grid.baseHeight;
    statistics["max"] = grid.maxHeight;
    statistics["slope"] = std::atan(std::sqrt(gE * gE + gN * gN)) * kDegreesPerRadian;
    statistics["aspect"] = aspect < 0 ? aspect + 360.0 : aspect;
    statistics["maxSlope"] = steepest;
    return statistics;
}

std::string exportTerrainCsv(const Json& terrain) {
    std::string out = "east_m,north_m,elevation_m";
    const Json& east = jsonAt(terrain, "east");
    const Json& north = jsonAt(terrain, "north");
    const Json& heights = jsonAt(terrain, "heights");
    if (!east.is_array() || !north.is_array()) return out;
    for (std::size_t r = 0; r < north.size(); ++r) {
        // A missing row stands in as null, so its cells print 0 and the line count still follows
        // the axes.
        const Json& row = heights.is_array() && r < heights.size() ? heights[r] : Json();
        for (std::size_t c = 0; c < east.size(); ++c) {
            out += '\n';
            appendValue(out, east[c]);
            out += ',';
            appendValue(out, north[r]);
            out += ',';
            appendValue(out, row.is_array() && c < row.size() ? row[c] : Json());
        }
    }
    return out;
}

}  // namespace vantero
