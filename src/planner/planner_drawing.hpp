#pragma once
// Drawing outlines point by point on the planner map, the planner's answer
// to a tap on the map and the gestures of the vertex handles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kTooManyDrawnPoints = "Höchstens 200 Eckpunkte.";
inline constexpr const char* kTooManyAreas = "Maximale Anzahl Flächen erreicht.";

struct GroundRoleLabel {
    const char* role;
    const char* label;
};
// The roles of an exclusion area in a ground project, in drop-down order.
extern const std::array<GroundRoleLabel, 5> groundRoleLabels;
// The label of a role, or null for a text that is no role.
const char* groundRoleLabel(const std::string& role);

inline constexpr const char* kLocationFirst =
    "Zuerst den Standort wählen: oben die Projektadresse suchen oder unter „Projekt“ einen Referenzort wählen.";

// The first outline of a planner needs the project's location: without it
// the map shows only its default centre, and the outline would fix the
// site there. Throws kLocationFirst.
void requireSiteLocation(PlannerScreenState& state);

// Modes: "roof", "obstacle", "dormer", "access", "maintenance".
void startDrawing(PlannerScreenState& state, const std::string& mode);
void cancelDrawing(PlannerScreenState& state);
void removeLastDrawnPoint(PlannerScreenState& state);
// The drawn outline becomes a roof, ground area, obstacle or path; throws
// and keeps the drawn points when it is refused.
void finishDrawnPolygon(PlannerScreenState& state);

// Measuring, picking modules, adding a drawn point, moving the selected
// vertex or selecting by hit test; throws outside Germany's window.
void handlePlannerMapTap(PlannerScreenState& state, double lat, double lng);

// A tap on handle k: a drawn point is removed, an item's vertex selected or
// unselected.
void tapVertexHandle(PlannerScreenState& state, std::size_t k, bool drawnPoint);
// One step of a handle drag: the vertex moves (checked), no commit and no
// redraw, so the map refreshes only its outlines and handles. False when
// the step was refused (the sentence went to the snack bar).
bool dragVertexHandle(PlannerScreenState& state, std::size_t k, LatLng position);
// The end of a drag: one commit and one undo step.
void endVertexDrag(PlannerScreenState& state);
// "Ausgewählten Eckpunkt löschen".
void deleteSelectedVertex(PlannerScreenState& state);

// The camera's centre, clamped to Germany's window, into the working copy;
// no commit.
void onPlannerCameraMoved(PlannerScreenState& state, LatLng centre);

struct LatLngBounds {
    LatLng southWest;
    LatLng northEast;
};
// Every vertex of every roof, or none without roofs.
std::optional<LatLngBounds> roofBounds(const Json& planner);

}  // namespace vantero
