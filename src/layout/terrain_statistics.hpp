#pragma once
// Summary figures of a terrain grid and its CSV text for the terrain dialog.
#include <string>

#include "document/json.hpp"
#include "layout/terrain_grid.hpp"

namespace vantero {

// {min, max, slope, aspect, maxSlope}: heights in metres; slope and aspect
// of the area-weighted mean plane in degrees (aspect downhill, clockwise
// from north in [0, 360)); the steepest triangle's slope.
Json terrainStatistics(const TerrainGrid& grid);

// "east_m,north_m,elevation_m", then one line per grid point, rows from
// south to north; values as held in the record; no final line feed.
std::string exportTerrainCsv(const Json& terrain);

}  // namespace vantero
