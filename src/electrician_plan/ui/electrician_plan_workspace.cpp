#include "electrician_plan/ui/electrician_plan_workspace.hpp"

#include <QLayout>

#include "consumption/ui/supply_structure_editor.hpp"
#include "shell/form_host.hpp"

namespace vantero {

ElectricianPlanWorkspace::ElectricianPlanWorkspace(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)),
      host_(std::make_unique<ModelFormHost>(model)) {
    buildPendingPageContent(this, QStringLiteral("Elektrische Planung · optional"));
    // The plan and its drawing follow with the electrician plan; the
    // supply structure below its card is edited already.
    supply_ = new SupplyStructureEditor(*host_, [] {}, this);
    layout()->addWidget(supply_);
}

ElectricianPlanWorkspace::~ElectricianPlanWorkspace() = default;

void ElectricianPlanWorkspace::refresh() { supply_->refresh(); }

}  // namespace vantero
