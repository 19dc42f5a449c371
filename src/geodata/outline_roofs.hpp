#pragma once
// The building outline actions of the planner: "Gebäude im Kartenausschnitt
// laden" fills `buildingCandidates` from the query service, and "Als
// Flachdach übernehmen" / "Satteldach vorschlagen" turn the selected
// outline into planner roofs.
#include "layout/local_projection.hpp"

namespace vantero {

class PlannerScreenState;
class PlannerGeodataRequests;

inline constexpr const char* kOutlinesLoading = "Gebäudeumrisse werden geladen …";
inline constexpr const char* kOutlinesFailed =
    "Gebäude konnten nicht geladen werden. Dachflächen können weiterhin manuell gezeichnet werden.";
inline constexpr const char* kAtMostTwentyRoofs = "Höchstens 20 Dachflächen.";
inline constexpr const char* kOutlineDataSource =
    "Gebäudeumriss: © OpenStreetMap-Mitwirkende · ODbL · Dachformvorschlag";
inline constexpr int kMaxPlannerRoofs = 20;

// The outlines within 120 m of the map's centre, the whole exchange within
// 25 s; "<n> Umrisse. Gebäude auf der Karte anklicken." on success.
void loadBuildingOutlines(PlannerScreenState& state, PlannerGeodataRequests& requests, LatLng mapCentre);

// The proposal for the selected outline joins the planner's roofs; the
// screen runs it through runPlannerEdit. Throws and changes nothing when
// the roofs would be too many or overlap.
void adoptOutlineRoofs(PlannerScreenState& state, bool asFlatRoof);

}  // namespace vantero
