#pragma once
// Projects with an adopted roof layout for the document picture tests.
#include "../layout/planner_fixture.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"

namespace vantero::testing_support {

inline Json projectWithPlanner(const Json& planner) {
    return Json{{"kind", "solkit.project"},
                {"schemaVersion", 25},
                {"meta", Json{{"customerStreet", "Hauptstraße 1"}, {"customerCity", "Köln"}}},
                {"location", Json{{"lat", 51.0}, {"lon", 7.0}}},
                {"system", Json{{"installationType", "rooftop"}, {"surfaces", Json::array()}}},
                {"planner", planner},
                {"roof", nullptr}};
}

inline Json adoptPlanner(const Json& planner) {
    return adoptLayoutIntoProject(projectWithPlanner(planner), recomputePlannerLayout(planner));
}

// Roofs "Dach a" and "Dach c" with modules, "Dach b" too small for any.
inline Json adoptedThreeRoofProject() {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6));
    planner["roofs"].push_back(test::southRoof("b", 1, 1, "pitched", 30, 20, 0));
    planner["roofs"].push_back(test::southRoof("c", 8, 5, "pitched", 30, 0, 20));
    return adoptPlanner(planner);
}

}  // namespace vantero::testing_support
