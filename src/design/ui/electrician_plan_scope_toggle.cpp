#include "design/ui/electrician_plan_scope_toggle.hpp"

namespace vantero {

ElectricianPlanScopeToggle::ElectricianPlanScopeToggle(FormHost& host, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Elektrikerplan einbeziehen · optional"), parent) {}

}  // namespace vantero
