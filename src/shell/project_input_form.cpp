#include "shell/project_input_form.hpp"

namespace vantero {

ProjectInputForm::ProjectInputForm(WorkspaceModel& model, bool projectPart, std::function<void()> openPlanner,
                                   QWidget* parent)
    : WorkspacePage(parent), model_(model), projectPart_(projectPart), openPlanner_(std::move(openPlanner)) {
    buildPendingPageContent(this, projectPart ? QStringLiteral("Projekt") : QStringLiteral("Anlage & Verbrauch"));
}

}  // namespace vantero
