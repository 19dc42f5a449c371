/*
 * Turns a triangle's stored gradients into a slope angle and checks that angle against the
 * steepest slope accepted.
 */
#include "layout/terrain_triangle.hpp"

#include <cmath>
#include <numbers>

namespace vantero {

double terrainSlopeDegrees(const TerrainTriangle& t) {
    return std::atan(std::sqrt(t.gradientEast * t.gradientEast + t.gradientNorth * t.gradientNorth)) * 180.0 /
           std::numbers::pi;
}

bool isTerrainSlopeAcceptable(const TerrainTriangle& t) {
    const double slope = terrainSlopeDegrees(t);
    // The tiny margin admits a 60 degree slope that rounding has lifted slightly.
    return !std::isnan(slope) && slope <= 60.0000001;
}

}  // namespace vantero
