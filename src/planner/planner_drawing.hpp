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
// The drawing hint after the name of what is drawn.
inline constexpr const char* kDrawHintTail =
    ": Punkte auf der Karte setzen; ein Klick auf Punkt 1 schließt den Umriss. „Letzten Punkt löschen“ nimmt den "
    "zuletzt gesetzten zurück.";
// A tap that finds nothing to act on says why instead of doing nothing.
inline constexpr const char* kNoModuleAtTap =
    "Hier liegt kein Modul: ein Modul anklicken oder die Modulauswahl beenden, um Flächen auszuwählen.";
// The sentence of a tap on empty map outside a drawing; it names the
// drawing buttons of the project's kind.
std::string nothingAtTapText(const Json& project);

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
// "Abbrechen"; the sentence for its snack bar ("Zeichnung mit 4 Punkten
// verworfen."), empty when no point was drawn.
std::string cancelDrawing(PlannerScreenState& state);
// "Letzten Punkt löschen"; the sentence for its snack bar ("Punkt 4
// gelöscht."), empty when there was no point.
std::string removeLastDrawnPoint(PlannerScreenState& state);
// The drawn outline becomes a roof, ground area, obstacle or path; throws
// and keeps the drawn points when it is refused.
void finishDrawnPolygon(PlannerScreenState& state);

// Measuring, picking modules, adding a drawn point, moving the selected
// vertex or selecting by hit test; throws outside Germany's window, and
// throws nothingAtTapText or kNoModuleAtTap when the tap hits nothing.
// While drawing every tap adds a point, also one beside an earlier point
// (the map closes the outline first at its first point, tapClosesDrawing).
void handlePlannerMapTap(PlannerScreenState& state, double lat, double lng);

// A click this near the first drawn point, in screen pixels, closes the
// outline: well inside its handle, so that a narrow strip's next corner
// beside it is still added.
inline constexpr double kClosingTapPx = 6.0;
// Whether a tap that far from the first drawn point closes the outline as
// "Fläche abschließen" does: while drawing, with at least three points.
bool tapClosesDrawing(const PlannerScreenState& state, double pixelsFromFirstPoint);

// A tap on the handle of the selected item's vertex k selects or unselects
// it. The handles of drawn points take no taps: a tap there adds a point.
void tapVertexHandle(PlannerScreenState& state, std::size_t k);
// One step of a handle drag: the vertex moves (checked), no commit and no
// redraw, so the map refreshes only its outlines and handles. False when
// the step was refused (the sentence went to the snack bar).
bool dragVertexHandle(PlannerScreenState& state, std::size_t k, LatLng position);
// The end of a drag: one commit and one undo step.
void endVertexDrag(PlannerScreenState& state);
// "Ausgewählten Eckpunkt löschen"; the sentence for its snack bar
// ("Eckpunkt 3 von „Feld Nord“ gelöscht."), empty when nothing was removed.
std::string deleteSelectedVertex(PlannerScreenState& state);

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
