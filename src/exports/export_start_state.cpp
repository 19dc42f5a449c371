/*
 * Records a few revision marks and a catalog copy, then compares them with the live controller so
 * that an export made from outdated data stops with an error.
 */
#include "exports/export_start_state.hpp"

#include "workspace/workspace_controller.hpp"

namespace vantero {

ExportStartState takeExportStartState(const WorkspaceController& controller) {
    ExportStartState state;
    state.editRevision = controller.editRevision();
    state.storeGeneration = controller.companyRevision();
    state.projectId = controller.projectId();
    state.catalog = controller.catalog().is_object() ? deepCopyJson(controller.catalog()) : controller.catalog();
    return state;
}

void checkExportStartState(const WorkspaceController& controller, const ExportStartState& state) {
    // The cheap comparisons come first, so both catalogs are serialised only when revision,
    // generation and project id still match.
    const bool unchanged = controller.editRevision() == state.editRevision &&
                           controller.companyRevision() == state.storeGeneration &&
                           controller.projectId() == state.projectId &&
                           canonicalJson(controller.catalog()) == canonicalJson(state.catalog);
    requireCondition(unchanged, kExportPlanChanged);
}

}  // namespace vantero
