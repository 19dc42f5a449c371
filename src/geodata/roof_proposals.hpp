#pragma once
// Planner roofs proposed from a building outline and its OpenStreetMap roof
// tags: one flat roof, one mono-pitch roof ("skillion"), or the two halves
// of a gable roof cut along a ridge through the outline's minimum bounding
// rectangle (or the rectangle along `roof:direction`).
#include "document/json.hpp"

namespace vantero {

inline constexpr double kGableHalfMinAreaM2 = 4.0;

// polygon: [lat, lng] pairs; tags: the outline's tags (an object, or null).
// Zero, one or two roof records as newRoofFace makes them, with the
// proposal's names, sources, `roofGroup` and `ridgeEdge`; gable halves
// under 4 m² are left out. Throws the outline's FormatError.
Json proposeRoofsFromOutline(const Json& polygon, bool asFlatRoof, const Json& tags);

}  // namespace vantero
