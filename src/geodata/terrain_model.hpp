#pragma once
// The terrain record of a ground site built from a height grid CSV
// ("east_m,north_m,elevation_m", offsets in metres east and north of the
// WGS84 origin) or from an even slope around all areas.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kTerrainCsvLimit = 262144;

// A copy of baseRecord with version 1, mode "grid", the sorted axes, the
// heights by north row and east column and an empty review. Throws the
// first broken rule; lines count from 1 with the header.
Json parseTerrainCsv(std::string_view csvText, const Json& baseRecord);

// A 2 × 2 plane 20 m beyond every area and obstacle vertex. aspectDeg is the
// downhill direction clockwise from north (180 falls to the south), slopeDeg
// 0 to 60, elevationM the height at the origin.
Json buildTerrainPlane(const Json& planner, const Json& baseRecord, double aspectDeg, double elevationM,
                       double slopeDeg);

}  // namespace vantero
