#pragma once
// Manual corrections of a ready layout from the module selection bar: the
// picked modules of one area shifted or excluded as a "roof-edit" job, and
// the whole area picked at once.
#include "document/json.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kShiftMissing = "Gültige Verschiebung eingeben.";

// "Gruppe verschieben"; throws without both offsets (run in runPlannerEdit).
void shiftSelectedModules(PlannerScreenState& state);
// "Ausgewählte Module ausschließen" / "Ausgewählte Tische ausschließen".
void excludeSelectedModules(PlannerScreenState& state);
// "Alle Module dieser Fläche": every module of the selected area, or none
// while an obstacle or nothing is selected; redraw, no undo step.
void selectAllModulesOfArea(PlannerScreenState& state);
// The hint of the selection bar.
std::string moduleSelectionHint(const PlannerScreenState& state, bool groundProject);

}  // namespace vantero
