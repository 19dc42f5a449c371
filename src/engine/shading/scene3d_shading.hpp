#pragma once
// The full 3D shading model: every hour of the year, rays from module
// sample points against the whole scene of the site (roofs, walls, modules,
// obstacles, terrain), plus the sky and ground view values of the front and
// rear side. Sites with trackers go on to the tracker model.
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/shading_scene.hpp"

namespace vantero {

extern const char* const kScene3dMismatch;  // "3D-Verschattung passt nicht zur Anlage. …"
extern const char* const kScene3dModelText;
extern const char* const kScene3dLimitsText;

// The modules of one surface in scene order: roof index and side (−1 all,
// 0 even, 1 odd module index). direct holds at most 64 of them evenly
// spaced, view at most 16 of direct. Throws kScene3dMismatch when the roof
// has no module of that side in the scene.
struct SceneSurfaceSets {
    std::vector<const SceneFace*> direct;
    std::vector<const SceneFace*> view;
};
SceneSurfaceSets sceneSurfaceSets(const ShadingScene& scene, int roofIndex, int side);

// Mean sunlit share of the modules (4 × 4 points, partly lit ones on
// 16 × 16); 1 with the sun at or below the horizon. sun: unit, z up.
double sceneDirectShare(const ShadingScene& scene, const std::vector<const SceneFace*>& modules, const Vec3& sun);

// The level ground the rear side of a roof's modules may see: none (up to
// 1000 m around) on a ground area or ground plant, else the roof's polygon
// in scene metres.
std::optional<std::vector<LocalPoint>> rearGroundPolygon(const Json& project, const Json& roof,
                                                         const ShadingScene& scene);

// The 3D ShadingResult (365 day lists per surface), or the tracker model's
// when a planner area has an enabled tracker. Throws the German sentence of
// the first refusal; no partial result.
Json computeScene3dShading(const Json& project, const std::vector<DayRecord>& days);

}  // namespace vantero
