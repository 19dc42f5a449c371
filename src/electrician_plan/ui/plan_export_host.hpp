#pragma once
// The Qt side of the plan exports: the workspace page, its busy state and
// the system save dialog behind PlanExportHost.
#include <memory>

#include "exports/plan_exports.hpp"

namespace vantero {

class ElectricianPlanWorkspace;
class WorkspaceModel;

std::shared_ptr<PlanExportHost> makePlanExportHost(ElectricianPlanWorkspace* page, WorkspaceModel& model);

}  // namespace vantero
