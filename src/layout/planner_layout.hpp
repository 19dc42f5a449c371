#pragma once
// The one entry to the layout engine: the whole planner section laid out.
#include "document/json.hpp"

namespace vantero {

// layoutReady false and no roof keeps its result; in place.
void invalidateLayout(Json& planner);

// Validates the section, lays out every roof and ground area in list
// order, applies the power limit, adds the table heights over the terrain
// and marks the layout ready. Takes its own copy and gives it back laid
// out; on a failure the FormatError of the failing step passes on and the
// caller's planner stays as it was.
Json recomputePlannerLayout(Json planner);

// True when any roof of the project's planner carries a manual layout.
bool hasManualLayout(const Json& project);

}  // namespace vantero
