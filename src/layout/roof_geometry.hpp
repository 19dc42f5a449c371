#pragma once

namespace vantero {

// Azimuth of a horizontal vector (x east, y north) in degrees: south 0,
// east −90, west 90, north 180; in (−180, 180], snapped to a whole degree
// within 1e-12, never a negative zero.
double azimuthFromVector(double east, double north);

}  // namespace vantero
