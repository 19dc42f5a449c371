#pragma once

namespace vantero {

// Azimuth of a horizontal vector (x east, y north) in degrees: south 0,
// east −90, west 90, north 180; in (−180, 180].
double azimuthFromVector(double east, double north);

}  // namespace vantero
