/*
 * Turns the module selection of one area into roof edit jobs, and fills or describes that
 * selection. Shifting and excluding share one job builder: a shift passes two offsets, an
 * exclusion passes zero offsets and the remove flag.
 */
#include "planner/module_selection_actions.hpp"

#include <cmath>
#include <string>

#include "document/format_error.hpp"
#include "planner/planner_layout_jobs.hpp"
#include "planner/planner_screen_state.hpp"

namespace vantero {

namespace {

PlannerJob roofEditJob(PlannerScreenState& state, double dx, double dy, bool remove) {
    // The job owns copies of the planner, the index and the selected set, so later edits of the
    // screen state do not reach it. The controller is held by pointer and must outlive the job.
    WorkspaceController* controller = &state.controller();
    Json planner = state.planner;
    const std::int64_t index = state.selected;
    const std::set<std::int64_t> indices = state.selectedModules;
    return [controller, planner = std::move(planner), index, indices, dx, dy, remove](PlannerAnswer onAnswer,
                                                                                     PlannerFailure onFailure) {
        requestRoofEdit(*controller, planner, index, indices, dx, dy, remove, std::move(onAnswer), std::move(onFailure));
    };
}

}  // namespace

void shiftSelectedModules(PlannerScreenState& state) {
    // Both offsets must be present and finite before they are read; 0 is accepted.
    if (!state.shiftAlongRow || !state.shiftAcrossRows || !std::isfinite(*state.shiftAlongRow) ||
        !std::isfinite(*state.shiftAcrossRows)) {
        throw FormatError(kShiftMissing);
    }
    runPlannerJob(state, roofEditJob(state, *state.shiftAlongRow, *state.shiftAcrossRows, false));
}

void excludeSelectedModules(PlannerScreenState& state) { runPlannerJob(state, roofEditJob(state, 0.0, 0.0, true)); }

void selectAllModulesOfArea(PlannerScreenState& state) {
    // Cleared first, so an obstacle or no item leaves an empty selection.
    state.selectedModules.clear();
    Json* item = state.obstacle ? nullptr : selectedPlannerItem(state);
    if (item != nullptr) {
        const double count = readNumber(jsonAt(jsonAt(*item, "result"), "count"));
        // Indices run from 0 to count − 1: a count of 12 selects 0 to 11.
        const auto n = std::isfinite(count) && count > 0 ? static_cast<std::int64_t>(count) : 0;
        for (std::int64_t i = 0; i < n; ++i) state.selectedModules.insert(i);
    }
    state.view().redraw();
}

std::string moduleSelectionHint(const PlannerScreenState& state, bool groundProject) {
    return std::to_string(state.selectedModules.size()) +
           " Module ausgewählt. Module anklicken, um eine Gruppe zusammenzustellen. " +
           (groundProject ? "Modultische und " : "") +
           "Ost/West-Paare bleiben zusammen. Seitlich = entlang der Reihe; quer = zur nächsten Reihe.";
}

}  // namespace vantero
