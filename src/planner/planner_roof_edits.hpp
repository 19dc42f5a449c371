#pragma once
// The operations through which the areas and obstacles panel changes the
// selected roof, area or obstacle of the planner's working copy; each ends
// in commitPlannerEdit in the mode its change needs.
#include <cstdint>
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kRoofEdgeMissing = "Dachkante fehlt.";

// Azimuth from eave edge i, source "edge", confirmed; the ridge edge goes.
// "Dachkante fehlt." for an edge off the polygon.
void applyEaveEdge(Json& roof, std::int64_t edge);
// An edge-derived azimuth follows the outline after a vertex change.
void recomputeAzimuthFromEdges(Json& roof);
// Removes the roof at index with its dormers, the other half of a gable
// dormer and the obstacles bound to any of them; invalidates the layout.
void deleteRoofWithDormers(Json& planner, std::size_t index);

// Throws the sentence of the planner rule that the selected item, changed
// into `changed`, would break; the working copy is not touched. A rule the
// working copy breaks already is left to the store refusal.
void requireSelectedItemChangeAccepted(const PlannerScreenState& state, const Json& changed);
// The same for a whole changed working copy (the module card's settings).
void requirePlannerChangeAccepted(const PlannerScreenState& state, const Json& changedPlanner);

// Operations on the selected item; the numbers are none when the field was
// emptied or unreadable. Those that can fail run in runPlannerEdit; a value
// the planner rules refuse throws their sentence and changes nothing.
void changeRoofMounting(PlannerScreenState& state, const std::string& kind);
void reverseRoofDirection(PlannerScreenState& state);
void chooseEaveEdge(PlannerScreenState& state, std::int64_t edge);
// A typed azimuth. On a pitched rectangle with its eave chosen (a roof face
// made from dimensions) the outline turns about its centre so that the eave
// faces the azimuth: the eave stays, and roof-parallel modules stay parallel
// to the edges. On any other outline the eave goes, and the planner says so.
void setRoofAzimuth(PlannerScreenState& state, std::optional<double> value);
// The turn of setRoofAzimuth on one roof record (degrees, south 0°, west
// 90°): true when the roof is such a rectangle, free of dormers and bound
// obstacles in planner, and was turned; false leaves it as it was.
bool turnRectangleToAzimuth(const Json& planner, Json& roof, double azimuthDeg);
void setPairAzimuth(PlannerScreenState& state, std::optional<double> value);
void setRoofTilt(PlannerScreenState& state, std::optional<double> value);
void renameRoof(PlannerScreenState& state, const std::string& name);
void confirmRoofValues(PlannerScreenState& state);
void setDormerHeightChecked(PlannerScreenState& state, bool checked);
void setDormerClearance(PlannerScreenState& state, std::optional<double> value);
void setObstacleHeight(PlannerScreenState& state, std::optional<double> value);
void clearObstacleHeight(PlannerScreenState& state);
void setGroundRole(PlannerScreenState& state, const std::string& role);
void renameObstacle(PlannerScreenState& state, const std::string& name);
void selectPlannerItem(PlannerScreenState& state, bool obstacle, std::int64_t index);
void deletePlannerItem(PlannerScreenState& state, bool obstacle, std::int64_t index);

}  // namespace vantero
