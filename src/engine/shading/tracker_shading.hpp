#pragma once
// Shading of sites with single-axis trackers: all trackers turn together,
// one angle per hour in 5° steps from the first tracker area; the scene is
// built once per distinct angle, and every surface, tracker or fixed, takes
// its hour's values from the scene of that hour's angle.
#include <vector>

#include "document/json.hpp"
#include "planner/vec3.hpp"

namespace vantero {

// round(angle / 5) · 5, halves away from zero, clamped to ±maxAngle
// (degrees).
double roundTrackerAngle(double angleDeg, double maxAngleDeg);

// planner: the recomputed copy; suns: the 8760 unit sun vectors (x east,
// y north, z up). Gives the tracker ShadingResult with hourly tilt and
// azimuth (degrees, 0 south, −90 east) and view values per surface.
Json computeTrackerShading(const Json& planner, const std::vector<Vec3>& suns);

}  // namespace vantero
