#include "electrician_plan/ui/electrician_plan_workspace.hpp"

namespace vantero {

ElectricianPlanWorkspace::ElectricianPlanWorkspace(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Elektrische Planung"));
}

}  // namespace vantero
