#pragma once
// What the three shading models share: the plant surfaces they report and
// their names, the obstacles that cast nothing, the evenly spaced module
// selection, the sun of every hour and the check that the adopted layout is
// still the one the planner gives.
#include <cstddef>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "planner/vec3.hpp"

namespace vantero {

// Indices of the evenly spaced selection of n items with limit k:
// floor((j + 0.5) · n / m) for j < m = min(n, k); all of them when n ≤ k.
std::vector<std::size_t> pickEvenlyIndices(std::size_t n, std::size_t limit);

template <typename T>
std::vector<T> pickEvenly(const std::vector<T>& items, std::size_t limit) {
    std::vector<T> picked;
    const std::vector<std::size_t> indices = pickEvenlyIndices(items.size(), limit);
    picked.reserve(indices.size());
    for (const std::size_t i : indices) picked.push_back(items[i]);
    return picked;
}

// An obstacle whose heightM (fallback 0) is not above 0: it only blocks
// module placement and casts no shadow.
bool isIgnoredObstacle(const Json& obstacle);
// The planner's obstacles for which isIgnoredObstacle holds.
int countIgnoredObstacles(const Json& planner);

// The roof's name, " · " and the compass name of the side's face azimuth.
std::string eastWestSurfaceName(const Json& roof, int side);

// One plant surface as the models walk them: roof index into the planner's
// roofs and side (−1 all modules; 0 even, 1 odd module positions of an
// east-west roof). name is null when a side −1 roof has none.
struct ShadingSurfaceRef {
    int roofIndex = 0;
    int side = -1;
    Json name;
};

// The roofs with modules in list order (result count above 0), east-west
// roofs as side 0 then side 1: the order of system.surfaces.
std::vector<ShadingSurfaceRef> shadingSurfaces(const Json& planner);

// Latitude, longitude (degrees) and irradiance offset (hours) of the sun
// placement: offset 0.5 without location.weather, else its
// irradianceOffsetHours (0 when not a number).
struct ShadingSunSite {
    double latitudeDeg = 0.0;
    double longitudeDeg = 0.0;
    double offsetHours = 0.5;
};
ShadingSunSite shadingSunSite(const Json& project);

// Unit sun vector (x east, y north, z up) for day number n (1 … 365) and
// clock hour h (0 … 23), in UTC+2 when dst, else UTC+1.
Vec3 shadingSunVector(const ShadingSunSite& site, int dayNumber, int clockHour, bool dst);
// 8760 vectors, index 24 · (day − 1) + clock hour, dst from the day records.
std::vector<Vec3> yearSunVectors(const Json& project, const std::vector<DayRecord>& days);

// The planner recomputed on a copy and adopted into a copy of the project.
struct RecomputedAdoption {
    Json planner;  // laid out
    Json project;  // the fresh adoption
};
// The layout and adoption failures pass on with their own sentences.
RecomputedAdoption recomputeAdoption(const Json& project);
bool sameCanonicalJson(const Json& a, const Json& b);

// 24-hour day lists of an hourly series (days × 24 values).
Json dayListsJson(const std::vector<double>& hourly, std::size_t days);
Json seriesJson(const std::vector<double>& values);

}  // namespace vantero
