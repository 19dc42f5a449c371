#pragma once
// Sky and ground view values of module surfaces in the shading scene: how
// much sky the module sides see past the scene, how much of their view the
// ground fills, how much sky those ground points see, and hour by hour how
// much of that ground the sun reaches. Frame: x east, y north, z up, metres.
#include <optional>
#include <vector>

#include "engine/irradiance/shading_scene.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

// One ray from a module point to the terrain.
struct WeightedGroundRecord {
    Vec3 point;   // on the ground, lifted 0.002 m along normal
    Vec3 normal;  // unit terrain normal
    double weight = 0.0;
};

// Ground sample points seen by one side of a surface.
struct ShadingSamplePoints {
    double viewWeight = 0.0;    // view factor from the side to the visible ground within reach
    double diffuseValue = 0.0;  // viewWeight × mean sky view of the points
    std::vector<Vec3> points;   // at most 256, lifted 0.002 m off the ground
    std::vector<Vec3> normals;  // parallel to points; empty for level ground (horizontal)
};

// The view values of one surface: the rear side's ground set plus the sky
// views and, over terrain, the front side's ground set.
struct GroundSamplePoints : ShadingSamplePoints {
    double frontSkyView = 0.0;
    double rearSkyView = 0.0;  // 0 unless bifacial
    std::optional<ShadingSamplePoints> frontGround;  // only with terrain
};

inline constexpr int kHemisphereDirectionCount = 576;

// 12 rings of equal height steps up to capHeight × 48 azimuth steps, ring by
// ring: equal solid angles over 0 < |z| ≤ capHeight; z negated when not upper.
std::vector<Vec3> hemisphereDirections(bool upper = true, double capHeight = 1.0);

// Sky view factor (0 … 1) of a point on a face with this unit normal, rays
// against the whole scene with ignoredFace left out.
double obstructedSkyView(const ShadingScene& scene, const Vec3& point, const Vec3& normal,
                         int ignoredFace = kNoFace);

// 256 points picked by stratified cumulative weight, with the sky view of
// the picked points; no records or zero total weight give an empty set.
ShadingSamplePoints sampleGroundPoints(const ShadingScene& scene, const std::vector<WeightedGroundRecord>& records);

// Over the terrain tree: 1152 directions from 2 × 2 points per module face.
GroundSamplePoints terrainGroundSamples(const ShadingScene& scene, const std::vector<const SceneFace*>& modules,
                                        bool rear);

// The set's ground direct value for one hour; 0 with the sun at or below
// the horizon. sun: unit, x east, y north, z up.
double groundDirectShare(const ShadingSamplePoints& samples, const ShadingScene& scene, const Vec3& sun);

// The view values of one surface's modules (at most 16, of one surface):
// over terrain those of terrainGroundSamples; otherwise over level ground at
// baseHeight (metres), the rear ground limited to groundPolygon (scene
// metres) when given.
GroundSamplePoints computeViewFactors(const ShadingScene& scene, const std::vector<const SceneFace*>& modules,
                                      bool bifacial, double baseHeight,
                                      const std::optional<std::vector<LocalPoint>>& groundPolygon);

}  // namespace vantero
