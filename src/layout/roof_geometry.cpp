/*
 * Turns an east/north vector into an azimuth counted from south, by negating both parts before
 * atan2.
 */
#include "layout/roof_geometry.hpp"

#include <cmath>
#include <numbers>

namespace vantero {

double azimuthFromVector(double east, double north) {
    double a = std::atan2(-east, -north) * 180.0 / std::numbers::pi;
    // Due north can come out as −180 when east is +0; it becomes 180.
    if (a <= -180.0) a += 360.0;
    if (a > 180.0) a -= 360.0;
    const double whole = std::round(a);
    if (std::fabs(a - whole) < 1e-12) a = whole;
    if (a == 0.0) a = 0.0;  // no negative zero
    return a;
}

}  // namespace vantero
