/*
 * Reads and writes project fields straight through the WorkspaceModel; a section write needs only
 * a temporary host, which holds a reference and no state of its own.
 */
#include "results/ui/model_workspace_host.hpp"

#include "shell/workspace_model.hpp"

namespace vantero {

const Json& ModelWorkspaceHost::currentProject() const { return model_.project(); }

void ModelWorkspaceHost::setProjectField(const std::string& path, Json value) { model_.setProjectField(path, value); }

void writeAnalysisWorkspaceRecord(WorkspaceModel& model, std::string_view key, Json record) {
    ModelWorkspaceHost host(model);
    writeAnalysisWorkspaceSection(host, key, std::move(record));
}

}  // namespace vantero
