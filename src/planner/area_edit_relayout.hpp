#pragma once
// An edit of the areas or exclusion areas after the modules were placed
// keeps what it did not touch: the planner is placed again once the edit
// ended (a typed field at Enter, Tab or the focus leaving) with the same
// settings, so the untouched areas get their modules back as they
// were and the touched ones anew, and the snack bar names what changed.
// An edit of a shared setting (module, margins, limit, terrain) places
// nothing; its panel says what it dropped.
#include <string>

#include "document/json.hpp"

namespace vantero {

class PlannerScreenState;

// What an edit begins with while modules are placed (the shared settings
// as stored):
// {"settings", "areas": [{"name", "count", "manual"}], "adopted", "index"
// (the undo step before the edit)}.
Json areaEditStartRecord(PlannerScreenState& state);

// The planner without its areas, exclusion areas and view keys: what every
// area's layout shares.
Json sharedLayoutSettings(const Json& planner);

// After the new placement: "Neu platziert: „Fläche 1“ 1.480 Module (vorher
// 1.560). Die übrigen Flächen behalten ihre Module.", or "Belegung
// unverändert: 4.680 Module." when no count changed; with the areas whose
// manual corrections the edit dropped and the way to adopt again when the
// adopted layout was withdrawn.
std::string replacedAreasText(const Json& start, const Json& planner);

// Run once an edit ended: when it committed a change after which placed
// modules are gone, and left the shared settings as they were, places again
// and tells the view (areasReplaced) what changed, with the steps its
// "Rückgängig" goes back. While a field's edit is open or a layout job runs
// the placement waits (pendingPlacement) and then runs once on the newest
// working copy. The new placement takes the place of the edit's undo step:
// one step back shows the areas as placed before the edit.
void replaceEditedAreas(PlannerScreenState& state);

}  // namespace vantero
