#pragma once
#include "shell/workspace_page.hpp"

namespace vantero {

class WorkspaceModel;

// The main input form: its project part (section "Projekt") or its plant
// and consumption part (section "Anlage & Verbrauch").
class ProjectInputForm final : public WorkspacePage {
    Q_OBJECT
public:
    ProjectInputForm(WorkspaceModel& model, bool projectPart, std::function<void()> openPlanner,
                     QWidget* parent = nullptr);
    bool projectPart() const { return projectPart_; }

private:
    WorkspaceModel& model_;
    bool projectPart_;
    std::function<void()> openPlanner_;
};

}  // namespace vantero
