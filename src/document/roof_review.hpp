#pragma once
// Whether a roof's direction and sources still need the planner's review:
// the stored azimuth against the one its eave or ridge edge gives.
#include <cstddef>
#include <optional>

#include "document/json.hpp"

namespace vantero {

// False only when tilt and azimuth are confirmed, the edge agrees with the
// azimuth and the roof names its data source.
bool roofNeedsReview(const Json& roof);
// Deviation in degrees of the stored azimuth from the edge direction, for a
// pitched roof whose azimuth comes from its eave or ridge; none otherwise or
// when it is at most 1e-4.
std::optional<double> edgeAzimuthDeviation(const Json& roof);
// Azimuth of the outward normal of edge edgeIndex of a geographic polygon;
// throws "Traufkante zu kurz." for an edge of 1 cm or less.
double azimuthFromEdge(const Json& polygon, std::size_t edgeIndex);

}  // namespace vantero
