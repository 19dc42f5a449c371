#pragma once
// Projects with a real, adopted layout for the shading models: the planner
// is laid out by the layout engine and adopted, as the planner screen does.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"

namespace vantero::test {

inline Json shadingPlanner() {
    Json planner = basePlanner(2, "portrait");
    planner["shadingEnabled"] = true;
    return planner;
}

// The planner laid out and adopted into an otherwise empty rooftop project.
inline Json adoptedProject(const Json& planner, const std::string& installationType = "rooftop") {
    const Json project{{"kind", "solkit.project"},
                       {"schemaVersion", 25},
                       {"location", Json{{"lat", kOrigin.lat}, {"lon", kOrigin.lng}}},
                       {"system", Json{{"installationType", installationType}, {"surfaces", Json::array()}}},
                       {"planner", planner},
                       {"roof", nullptr}};
    return adoptLayoutIntoProject(project, recomputePlannerLayout(planner));
}

inline const std::vector<DayRecord>& calendarDays() {
    static const std::vector<DayRecord> days = buildDayCalendar(2027, false);
    return days;
}

// A vertical obstacle prism of height heightM over the local rectangle.
inline Json obstacleRecord(double x0, double y0, double x1, double y1, double heightM, double baseHeightM = 0.0) {
    return Json{{"polygon", rectangle(x0, y0, x1, y1)}, {"heightM", heightM}, {"baseHeightM", baseHeightM}};
}

// A south roof at 30°, 3 m up, with an 8 m chimney and a flat obstacle
// that casts nothing.
inline Json chimneyHousePlanner() {
    Json planner = shadingPlanner();
    Json roof = southRoof("a", 10, 6);
    roof["baseHeightM"] = 3.0;
    planner["roofs"].push_back(roof);
    planner["obstacles"] = Json::array({obstacleRecord(4.5, 4.6, 5.1, 5.0, 8.0), obstacleRecord(1, 1, 1.5, 1.5, 0)});
    return planner;
}

inline std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

}  // namespace vantero::test
