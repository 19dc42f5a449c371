#pragma once
// Hand-made scenes and planner records for the shading scene tests: local
// metres around the layout tests' origin, turned into [lat, lng].
#include <array>
#include <string>
#include <vector>

#include "engine/irradiance/shading_scene.hpp"
#include "layout/planner_fixture.hpp"

namespace vantero::test {

using Metres = std::vector<std::array<double, 2>>;

// Adds a face and keeps its index; call finishScene before casting rays.
inline int addSceneFace(ShadingScene& scene, std::vector<Vec3> points, SceneFaceKind kind = SceneFaceKind::obstacle) {
    SceneFace face = initSceneFace(std::move(points), kind, "Testfläche", -1);
    face.index = static_cast<int>(scene.faces.size());
    if (kind == SceneFaceKind::module) scene.moduleFaces.push_back(face.index);
    scene.faces.push_back(std::move(face));
    return scene.faces.back().index;
}

// Counter-clockwise seen from above: the normal points up.
inline std::vector<Vec3> horizontalQuad(double x0, double y0, double x1, double y1, double z) {
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

inline void finishScene(ShadingScene& scene) {
    buildSceneTriangles(scene);
    scene.built = true;
}

// The four corners of a plan rectangle as a latlngs entry.
inline Json moduleCorners(double x0, double y0, double x1, double y1) { return rectangle(x0, y0, x1, y1); }

inline Json plannerWith(Json roofs, Json obstacles = Json::array()) {
    Json planner = parseJson(R"({"version": 1, "spec": {"w": 1.134, "h": 1.762, "wp": 490},
        "margin": 0.3, "gap": 0.02, "orientation": "portrait", "layoutReady": true})");
    planner["roofs"] = std::move(roofs);
    planner["obstacles"] = std::move(obstacles);
    return planner;
}

// A roof record over a plan rectangle with a layout result of the given
// module rectangles {x0, y0, x1, y1} in plan metres; plane depth = y1 − y0.
inline Json roofWithModules(const std::string& name, const Metres& outline, const std::string& mounting,
                            const std::vector<std::array<double, 4>>& modules) {
    Json roof = Json::object();
    roof["id"] = name;
    roof["name"] = name;
    roof["polygon"] = geoPolygon(outline);
    roof["tilt"] = 0;
    roof["azimuth"] = 0;
    roof["mounting"] = mounting;
    Json result = Json::object();
    result["count"] = modules.size();
    result["orientation"] = "portrait";
    Json latlngs = Json::array();
    Json planeModules = Json::array();
    for (const auto& m : modules) {
        latlngs.push_back(moduleCorners(m[0], m[1], m[2], m[3]));
        planeModules.push_back(Json::array({0.0, 0.0, m[2] - m[0], m[3] - m[1]}));
    }
    result["latlngs"] = std::move(latlngs);
    result["plane"] = Json{{"modules", std::move(planeModules)}};
    roof["result"] = std::move(result);
    return roof;
}

inline Json obstacleRecord(const Metres& outline, double heightM, double baseHeightM = 0.0) {
    Json obstacle = Json::object();
    obstacle["polygon"] = geoPolygon(outline);
    obstacle["heightM"] = heightM;
    obstacle["baseHeightM"] = baseHeightM;
    return obstacle;
}

}  // namespace vantero::test
