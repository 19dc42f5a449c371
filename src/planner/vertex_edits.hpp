#pragma once
// Moving and removing one vertex of a planner roof, area or obstacle, with
// the bookkeeping that hangs on the outline: edge-derived azimuths, the
// dormers' height checks and the shared ridge of a roof group.
#include <cstddef>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kTooFewVertices = "Mindestens drei Punkte erforderlich. Ganze Fläche separat löschen.";

// Vertex k of the roof (or obstacle) at index becomes position [lat, lng];
// the other roofs of its group follow where they shared the old vertex.
// An index or vertex outside the lists changes nothing.
void setPolygonVertex(Json& planner, bool obstacle, std::size_t index, std::size_t k, const Json& position);
// Removes vertex k; eave and ridge edges are renumbered or dropped.
void removePolygonVertex(Json& planner, bool obstacle, std::size_t index, std::size_t k);

// With dormers in the planner the change is first checked on a copy (all
// outlines valid, no overlaps, dormers on their roofs); a refusal throws
// and leaves the planner untouched.
void moveVertexChecked(Json& planner, bool obstacle, std::size_t index, std::size_t k, const Json& position);
void removeVertexChecked(Json& planner, bool obstacle, std::size_t index, std::size_t k);

// True when some roof carries a parentRoofId.
bool plannerHoldsDormer(const Json& planner);

}  // namespace vantero
