#pragma once
#include "shell/workspace_page.hpp"

namespace vantero {

class WorkspaceModel;

// The page of the workspace section "Analyse & Projektakte".
class AnalysisWorkspacePage final : public WorkspacePage {
    Q_OBJECT
public:
    AnalysisWorkspacePage(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);

private:
    WorkspaceModel& model_;
    OpenSection openSection_;
};

}  // namespace vantero
