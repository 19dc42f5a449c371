#pragma once
#include "shell/workspace_page.hpp"

namespace vantero {

class WorkspaceModel;

// The page of the section "Bericht". Built by the workspace screen, which
// owns the report choices it shares with this page.
class ReportPage final : public WorkspacePage {
    Q_OBJECT
public:
    ReportPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);

private:
    WorkspaceModel& model_;
    OpenSection openSection_;
};

}  // namespace vantero
