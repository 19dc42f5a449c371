#include "planner/ui/planner_page.hpp"

#include "shell/workspace_model.hpp"
#include "shell/workspace_sections.hpp"

namespace vantero {

PlannerPage::PlannerPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, workspaceSectionLabels(model_.project()).at(1));
}

}  // namespace vantero
