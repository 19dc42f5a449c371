#pragma once
#include <memory>

#include "shell/workspace_page.hpp"

namespace vantero {

class ModelFormHost;
class SupplyStructureEditor;
class WorkspaceModel;

// The page of the workspace section "Elektrische Planung".
class ElectricianPlanWorkspace final : public WorkspacePage {
    Q_OBJECT
public:
    ElectricianPlanWorkspace(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~ElectricianPlanWorkspace() override;
    void refresh() override;
    SupplyStructureEditor* supplyStructure() const { return supply_; }

private:
    WorkspaceModel& model_;
    OpenSection openSection_;
    std::unique_ptr<ModelFormHost> host_;
    SupplyStructureEditor* supply_ = nullptr;
};

}  // namespace vantero
