#pragma once
// The planner's terrain record seen as a height surface: two triangles per
// grid cell, height lookup and the ground range under outlines.
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"
#include "layout/terrain_triangle.hpp"

namespace vantero {

// Built for one task from a terrain record; the values are read once. Axis
// and height values that are no number read as 0; the record's shape is the
// terrain validator's business, but a malformed one never crashes here.
struct TerrainGrid {
    explicit TerrainGrid(const Json& record);

    LocalProjection projection;  // origin at the record's `origin`
    std::vector<double> east;
    std::vector<double> north;
    std::vector<std::vector<double>> heights;  // [north index][east index]
    double baseHeight = 0.0;                   // lowest height
    double maxHeight = 0.0;                    // highest height
    double accuracyM = 0.0;                    // vertical uncertainty, 0 when absent
    // Row by row, column by column: (SW, SE, NE) then (SW, NE, NW).
    std::vector<TerrainTriangle> triangles;
};

std::vector<TerrainTriangle> terrainTriangles(const Json& terrain);

bool gridContainsPoint(const TerrainGrid& grid, const LocalPoint& p);
bool triangleContainsPoint(const TerrainTriangle& triangle, const LocalPoint& p);
// Height of the triangle's plane at p (outside the triangle the plane goes on).
double triangleHeightAt(const TerrainTriangle& triangle, const LocalPoint& p);
// Throws "Fläche liegt außerhalb des Höhenrasters. Gelände erweitern." off
// the grid.
double terrainHeightAt(const TerrainGrid& grid, const LocalPoint& p);
double terrainHeightAtLatLng(const TerrainGrid& grid, const Json& point);
// (lowest, highest) ground under a geographic polygon; throws as above when
// a vertex lies off the grid.
std::pair<double, double> groundHeightRangeUnderPolygon(const TerrainGrid& grid, const Json& polygon);
// {groundMinM, groundMaxM, lowerEdgeElevationM, clearanceMinM, clearanceMaxM}
// of one table footprint of a roof.
Json terrainHeightRecord(const TerrainGrid& grid, const Json& roof, const Json& footprint);
// Writes `tableHeights` into every roof's layout result and checks that
// areas and raised obstacles lie on the grid. All or nothing: on a failure
// the planner is left unchanged.
void computeTerrainTableHeights(const TerrainGrid& grid, Json& planner);

// Fingerprint of the record without its `review` entry.
std::string computeTerrainStamp(const Json& terrain);

}  // namespace vantero
