// The controller's steps for the site planner: storing the planner after an
// edit, adopting a ready layout into the plant, and the planner's undo
// histories of the last two projects.
#include <algorithm>

#include "document/planner_validation.hpp"
#include "engine/energy/price_status.hpp"
#include "layout/planner_copy.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

void WorkspaceController::storePlannerState(const Json& planner) {
    // The autosave refuses an invalid document; a half-typed planner stays
    // in the planner's working copy instead.
    validatePlannerSection(copyPlannerWithoutResults(planner));
    rememberRoofLayout(planner);
    // The planner is read by rules of other sections too (bifacial modules
    // need its 3D shading, a ground plant its ground mounting).
    const EditTargetScope target({"planner", "roof"});
    commitProjectEdit([&planner](Json& edited) { storePlannerInProject(edited, planner); }, true);
}

void WorkspaceController::adoptPlannerResult(const Json& planner, const PlannerAdoption& adoption,
                                             const std::optional<std::string>& variantName) {
    rememberRoofLayout(planner);
    const FieldEditContext context{*referenceData_, catalog_};
    Json adopted = prepareAdoptedProject(project(), planner, adoption, context);
    if (!adoption.invest.is_null()) refreshPriceReview(project(), adopted);
    if (variantName) {
        createVariant(*variantName, false, adopted);
        return;
    }
    // The adoption is about the layout and the surfaces it defines; the
    // site, prices, inverter and wiring it changes are named by the edit
    // watch.
    const EditTargetScope target(
        {"planner", "roof", "system.surfaces", "system.moduleCount", "system.modulePowerWp"});
    noteDeclaredEditTargets();
    try {
        replaceCurrentProject(adopted, projectId_);
    } catch (...) {
        takeNotedEditTargets();
        throw;
    }
}

std::shared_ptr<PlannerUndoHistory> WorkspaceController::plannerHistory(const std::string& projectId) const {
    for (const auto& [id, history] : plannerHistories_) {
        if (id == projectId) return history;
    }
    return nullptr;
}

void WorkspaceController::keepPlannerHistory(const std::string& projectId,
                                             std::shared_ptr<PlannerUndoHistory> history) {
    std::erase_if(plannerHistories_, [&projectId](const auto& entry) { return entry.first == projectId; });
    while (plannerHistories_.size() >= static_cast<std::size_t>(kMaxPlannerHistories)) {
        plannerHistories_.erase(plannerHistories_.begin());
    }
    plannerHistories_.emplace_back(projectId, std::move(history));
}

}  // namespace vantero
