#pragma once
#include "shell/workspace_page.hpp"

namespace vantero {

class WorkspaceModel;

// The page of the workspace section "Verschaltung".
class StringDesignScreen final : public WorkspacePage {
    Q_OBJECT
public:
    StringDesignScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);

private:
    WorkspaceModel& model_;
    OpenSection openSection_;
};

}  // namespace vantero
