/*
 * Derives from the planner document which plant surfaces take part in shading and which obstacles
 * drop out, and where the sun stands in each clock hour of a 365-day year. The sun path runs from
 * the project's coordinates over hour angle and declination to a vector, and the order of the
 * resulting list is its hour index. The remaining functions recompute and adopt the layout for
 * comparison and turn flat hourly vectors into JSON lists.
 */
#include "engine/shading/shading_rules.hpp"

#include <cmath>

#include "engine/irradiance/sun_position.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

// Each pick is the middle of one of m equal slices. With n = 10 and limit = 4 the products are
// 1.25, 3.75, 6.25 and 8.75, giving 1, 3, 6 and 8. With n or limit 0 the loop does not run, so the
// division by m is not reached.
std::vector<std::size_t> pickEvenlyIndices(std::size_t n, std::size_t limit) {
    const std::size_t m = std::min(n, limit);
    std::vector<std::size_t> indices;
    indices.reserve(m);
    for (std::size_t j = 0; j < m; ++j) {
        indices.push_back(static_cast<std::size_t>(std::floor((static_cast<double>(j) + 0.5) *
                                                              static_cast<double>(n) / static_cast<double>(m))));
    }
    return indices;
}

// The comparison is negated so that a NaN height also counts as ignored.
bool isIgnoredObstacle(const Json& obstacle) { return !(readNumber(jsonAt(obstacle, "heightM")) > 0.0); }

int countIgnoredObstacles(const Json& planner) {
    const Json& obstacles = jsonAt(planner, "obstacles");
    int count = 0;
    if (!obstacles.is_array()) return count;
    for (const Json& obstacle : obstacles) {
        if (isIgnoredObstacle(obstacle)) ++count;
    }
    return count;
}

std::string eastWestSurfaceName(const Json& roof, int side) {
    const Json& name = jsonAt(roof, "name");
    return (name.is_string() ? name.get<std::string>() : std::string()) + " · " +
           compassNameForAzimuth(surfaceAzimuth(roof, side));
}

std::vector<ShadingSurfaceRef> shadingSurfaces(const Json& planner) {
    std::vector<ShadingSurfaceRef> out;
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return out;
    for (std::size_t r = 0; r < roofs.size(); ++r) {
        const Json& roof = roofs[r];
        // Skipped roofs still advance r, so roofIndex stays valid for the planner's full roof
        // list.
        if (!(readNumber(jsonAt(jsonAt(roof, "result"), "count")) > 0.0)) continue;
        const int index = static_cast<int>(r);
        if (isEastWestMounting(roof)) {
            out.push_back({index, 0, Json(eastWestSurfaceName(roof, 0))});
            out.push_back({index, 1, Json(eastWestSurfaceName(roof, 1))});
        } else {
            out.push_back({index, -1, jsonAt(roof, "name")});
        }
    }
    return out;
}

ShadingSunSite shadingSunSite(const Json& project) {
    const Json& location = jsonAt(project, "location");
    ShadingSunSite site;
    site.latitudeDeg = readNumber(jsonAt(location, "lat"));
    site.longitudeDeg = readNumber(jsonAt(location, "lon"));
    if (isPresent(location, "weather")) site.offsetHours = readNumber(jsonAt(jsonAt(location, "weather"), "irradianceOffsetHours"));
    return site;
}

Vec3 shadingSunVector(const ShadingSunSite& site, int dayNumber, int clockHour, bool dst) {
    const double omega = clockHourAngle(dayNumber, clockHour, site.offsetHours, dst ? 2.0 : 1.0, site.longitudeDeg);
    const SunVector s = sunVector(site.latitudeDeg, solarDeclination(dayNumber), omega);
    return {s.east, s.north, s.up};
}

std::vector<Vec3> yearSunVectors(const Json& project, const std::vector<DayRecord>& days) {
    const ShadingSunSite site = shadingSunSite(project);
    std::vector<Vec3> suns;
    suns.reserve(8760);
    // The result has 365 days whatever the length of days; a day without a record counts as
    // standard time. The loop counts from 0, the sun formulas from day 1.
    for (int j = 0; j < 365; ++j) {
        const bool dst = static_cast<std::size_t>(j) < days.size() && days[static_cast<std::size_t>(j)].dst;
        for (int h = 0; h < 24; ++h) suns.push_back(shadingSunVector(site, j + 1, h, dst));
    }
    return suns;
}

RecomputedAdoption recomputeAdoption(const Json& project) {
    RecomputedAdoption out;
    // The layout comes first because the adoption reads its result.
    out.planner = recomputePlannerLayout(deepCopyJson(jsonAt(project, "planner")));
    out.project = adoptLayoutIntoProject(project, out.planner);
    return out;
}

bool sameCanonicalJson(const Json& a, const Json& b) { return canonicalJson(a) == canonicalJson(b); }

// hourly must hold at least days · 24 values. Day 1, hour 3 reads index 27.
Json dayListsJson(const std::vector<double>& hourly, std::size_t days) {
    Json lists = Json::array();
    for (std::size_t d = 0; d < days; ++d) {
        Json day = Json::array();
        for (std::size_t h = 0; h < 24; ++h) day.push_back(hourly[d * 24 + h]);
        lists.push_back(std::move(day));
    }
    return lists;
}

Json seriesJson(const std::vector<double>& values) {
    Json list = Json::array();
    // Json offers no reserve of its own, so the underlying array is sized directly.
    list.get_ref<Json::array_t&>().reserve(values.size());
    for (const double v : values) list.push_back(v);
    return list;
}

}  // namespace vantero
