#include "exports/export_start_state.hpp"

#include "document/json_fingerprint.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

ExportStartState takeExportStartState(const WorkspaceController& controller) {
    ExportStartState state;
    state.editRevision = controller.editRevision();
    state.storeGeneration = controller.companyRevision();
    state.projectId = controller.projectId();
    state.catalog = controller.catalog().is_object() ? deepCopyJson(controller.catalog()) : controller.catalog();
    state.catalogSha256 = fingerprintJson(state.catalog);
    return state;
}

void checkExportStartState(const WorkspaceController& controller, const ExportStartState& state) {
    const bool unchanged = controller.editRevision() == state.editRevision &&
                           controller.companyRevision() == state.storeGeneration &&
                           controller.projectId() == state.projectId &&
                           fingerprintJson(controller.catalog()) == state.catalogSha256;
    requireCondition(unchanged, kExportPlanChanged);
}

}  // namespace vantero
