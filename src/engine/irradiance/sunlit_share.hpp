#pragma once
// Sample points on module faces, the shadow test of a point and the sunlit
// share of a module for one sun direction. Sun vectors are unit Vec3 from the
// site towards the sun: x east, y north, z up (z is the zenith cosine).
#include <vector>

#include "engine/irradiance/shading_scene.hpp"

namespace vantero {

// The n × n cell centres of the parallelogram spanned at p0 by the edges to
// p1 and p3 (the module itself), p1 direction outer, p3 direction inner.
// Computed once per face and n, then kept with the face. The face needs at
// least four points (std::invalid_argument otherwise).
const std::vector<Vec3>& faceSamplePoints(const SceneFace& face, int n);

// Computes the face's points for every grid the shading reads (2, 4 and 16)
// ahead of time; threads that share a scene then only read the cache, which
// faceSamplePoints would otherwise fill while another thread reads it.
void fillSamplePoints(const SceneFace& face);

// anyRayHit on the scene's triangle tree; false without one.
bool isPointShadowed(const ShadingScene& scene, const Vec3& point, const Vec3& direction,
                     int excludedFace = kNoFace, double maxDistance = kUnboundedRay);
bool isPointShadowed(const ShadingScene& scene, const Vec3& point, const RayDirection& direction,
                     int excludedFace = kNoFace, double maxDistance = kUnboundedRay);

// Share (0 … 1) of the face's n × n points that see the sun, the face itself
// excluded; 0 with the sun at or below the horizon. With refine, a partly
// shaded module is counted again on the 16 × 16 grid.
double moduleSunFraction(const ShadingScene& scene, const SceneFace& face, const Vec3& sun, int n = 2,
                         bool refine = false);
// The same with the sun's ray direction prepared by the caller, once for
// all modules of an hour.
double moduleSunFraction(const ShadingScene& scene, const SceneFace& face, const RayDirection& sun, int n = 2,
                         bool refine = false);

// Quick test: false guarantees that nothing in the scene can shade the
// module for this sun direction; true only asks for the ray tests.
bool mayShadeModule(const ShadingScene& scene, const SceneFace& face, const Vec3& sun);

}  // namespace vantero
