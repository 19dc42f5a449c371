#pragma once
// The two builds of the ray loops behind anyRayHit and nearestHit: one for
// any x86-64 processor (SSE, four floats a step) and one for processors
// with AVX (eight a step), which anyRayHit and nearestHit choose between
// once. Both give the same answers; the ray tree test checks each of them
// against a test of every triangle.
#include <optional>

#include "engine/irradiance/scene_bvh.hpp"

namespace vantero::ray_builds {

// False where there is no AVX build or the processor lacks AVX.
bool avxAvailable();

bool anyRayHitBaseline(const BvhTree& tree, const Vec3& o, const RayDirection& d, int excludedFace,
                       double maxDistance);
std::optional<RayHit> nearestHitBaseline(const BvhTree& tree, const Vec3& o, const RayDirection& d,
                                         double maxDistance);
// Only while avxAvailable().
bool anyRayHitAvx(const BvhTree& tree, const Vec3& o, const RayDirection& d, int excludedFace, double maxDistance);
std::optional<RayHit> nearestHitAvx(const BvhTree& tree, const Vec3& o, const RayDirection& d, double maxDistance);

}  // namespace vantero::ray_builds
