#pragma once
// The analysis workspace writes of the screens, through the workspace model.
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "results/analysis_workspace_store.hpp"

namespace vantero {

class WorkspaceModel;

class ModelWorkspaceHost final : public AnalysisWorkspaceHost {
public:
    explicit ModelWorkspaceHost(WorkspaceModel& model) : model_(model) {}
    const Json& currentProject() const override;
    void setProjectField(const std::string& path, Json value) override;

private:
    WorkspaceModel& model_;
};

// writeAnalysisWorkspaceSection on the model's open project.
void writeAnalysisWorkspaceRecord(WorkspaceModel& model, std::string_view key, Json record);

}  // namespace vantero
