#pragma once
// Planner records of the 3D view tests: a pitched house roof with three
// modules and a chimney, and a table of three modules on a terrain grid.
#include "engine/irradiance/scene_fixture.hpp"

namespace vantero::test {

inline Json scene3dHousePlanner() {
    Json roof = roofWithModules("Süddach", {{0, 0}, {8, 0}, {8, 5}, {0, 5}}, "pitched",
                                {{1, 1, 2.134, 2.762}, {2.2, 1, 3.334, 2.762}, {3.4, 1, 4.534, 2.762}});
    roof["tilt"] = 30;
    roof["baseHeightM"] = 4.0;
    return plannerWith(Json::array({roof}), Json::array({obstacleRecord({{6, 3}, {6.6, 3}, {6.6, 3.6}, {6, 3.6}}, 8.0)}));
}

// The grid spans 80 × 80 m around the table and rises 2 m towards the
// north-east and north-west corners.
inline Json scene3dTerrainPlanner() {
    Json roof = roofWithModules("Feld", {{0, 0}, {12, 0}, {12, 6}, {0, 6}}, "ground",
                                {{0, 0, 1.134, 1.6}, {1.154, 0, 2.288, 1.6}, {2.308, 0, 3.442, 1.6}});
    roof["tilt"] = 20;
    roof["table"] = Json{{"columns", 3}, {"rows", 1}, {"gap", 0.5}};
    roof["rowGap"] = 3.0;
    roof["result"]["tableLatlngs"] = Json::array({rectangle(0, 0, 3.442, 1.6)});
    roof["result"]["tableCount"] = 1;
    Json planner = plannerWith(Json::array({roof}));
    Json terrain = Json::object();
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    terrain["east"] = Json::array({-40.0, 0.0, 40.0});
    terrain["north"] = Json::array({-40.0, 0.0, 40.0});
    terrain["heights"] = Json::array({Json::array({98.0, 100.0, 98.0}), Json::array({100.0, 100.0, 100.0}),
                                      Json::array({102.0, 100.0, 102.0})});
    planner["terrain"] = terrain;
    return planner;
}

}  // namespace vantero::test
