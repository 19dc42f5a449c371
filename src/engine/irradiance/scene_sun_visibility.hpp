#pragma once
// The computation behind the planner's 3D view: sun of the chosen day and
// hour, the scene under that sun and the sunlit share of every module.
#include <memory>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/shading_scene.hpp"

namespace vantero {

struct Scene3dViewDialogState {
    int dayOfYear = 172;     // 1 … 365
    double clockHour = 12.0; // standard time UTC+1 all year, no daylight saving
    Json planner;            // the planner map shown

    // Set by buildSceneAndSunVisibility.
    Vec3 sunVector{0.0, 0.0, 1.0};           // unit, x east, y north, z up
    std::shared_ptr<const ShadingScene> scene;
    std::vector<double> moduleShares;        // parallel to scene->moduleFaces: 0, 0.25, 0.5, 0.75 or 1
};

// Stores the new sun vector first; when the scene build fails its
// FormatError passes on and the previous scene and shares stay.
void buildSceneAndSunVisibility(Scene3dViewDialogState& state);

}  // namespace vantero
