#pragma once
// Directions of roof faces: compass azimuths (south 0°, east −90°, west 90°,
// north 180°) of vectors and of polygon edges.
#include <cstddef>
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

// The azimuth the horizontal vector points to, in (−180, 180], snapped to a
// whole degree within 1e-12.
double azimuthFromVector(double east, double north);

// Azimuth of the outward normal of edge i (vertex i to i + 1 mod n) of a
// geographic polygon. Throws "Traufkante zu kurz." for an edge of 0.01 m or
// less, or an index outside the polygon.
double azimuthFromEdge(const Json& polygon, std::size_t edgeIndex);
// The same on a local polygon whose signed area is already known.
double azimuthFromLocalEdge(const std::vector<LocalPoint>& polygon, double signedArea, std::size_t edgeIndex);

}  // namespace vantero
