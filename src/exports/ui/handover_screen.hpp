#pragma once
#include "shell/workspace_page.hpp"

namespace vantero {

class WorkspaceModel;

// The page of the workspace section "Montageunterlagen".
class HandoverScreen final : public WorkspacePage {
    Q_OBJECT
public:
    HandoverScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);

private:
    WorkspaceModel& model_;
    OpenSection openSection_;
};

}  // namespace vantero
