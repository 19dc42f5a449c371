#pragma once
// The computation behind the planner's 3D view: sun of the chosen day and
// hour, the scene under that sun and the sunlit share of every module.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/shading_scene.hpp"
#include "planner/geometry_kit.hpp"

namespace vantero {

class DepthSortTree;

// The painted polygons of the last frame, in painting order: polygon i is
// owned by scene face faces[i] and has the screen points
// points[starts[i]] … points[starts[i + 1] − 1] (starts has one entry more).
struct Scene3dHitList {
    std::vector<int> faces;
    std::vector<std::uint32_t> starts;
    std::vector<Point2> points;
    void clear();
    std::size_t size() const { return faces.size(); }
};

struct Scene3dViewDialogState {
    int dayOfYear = 172;     // 1 … 365
    double clockHour = 12.0; // standard time UTC+1 all year, no daylight saving
    Json planner;            // the planner map shown

    // Set by buildSceneAndSunVisibility.
    Vec3 sunVector{0.0, 0.0, 1.0};           // unit, x east, y north, z up
    std::shared_ptr<const ShadingScene> scene;
    std::vector<double> moduleShares;        // parallel to scene->moduleFaces: 0, 0.25, 0.5, 0.75 or 1

    // The view; turning, zooming and the toggles only repaint.
    double viewYaw = -0.5;   // radians about the vertical axis, never wrapped
    double viewPitch = 0.7;  // radians above the horizon, 0.15 … 1.5
    double viewZoom = 1.0;   // 0.5 … 2.5
    bool showShadeColours = false;
    bool focusTables = false;  // frame the view on the modules
    std::string pickedText;    // what the last tap named; empty after a tap on nothing
    Scene3dHitList hitList;    // refilled by every paint

    // The depth order of `scene`, built on the first paint after a rebuild.
    std::shared_ptr<const DepthSortTree> depthTree;
    std::shared_ptr<const ShadingScene> depthTreeScene;
};

// Stores the new sun vector first; when the scene build fails its
// FormatError passes on and the previous scene and shares stay.
void buildSceneAndSunVisibility(Scene3dViewDialogState& state);

}  // namespace vantero
