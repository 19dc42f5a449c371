#pragma once
// Whether the planner's outlines are usable: one outline on its own, the
// roof identifiers and references, dormers on their main roofs, and no two
// roofs overlapping. Each throws a FormatError with the first broken rule.
#include "document/json.hpp"

namespace vantero {

// Coordinates and ranges, at least 0.1 m², neighbouring points more than
// 0.01 m apart, no crossing edges.
void validateRoofPolygon(const Json& polygon);
// Roof ids, obstacle references and dormer records of a planner section.
void validateRoofsObstaclesAndDormers(const Json& planner);
// The checks above, then no two roofs overlap (a dormer and its own main
// roof excepted).
void checkRoofsDoNotOverlap(const Json& planner);

}  // namespace vantero
