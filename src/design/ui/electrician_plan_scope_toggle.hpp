#pragma once
// The switch that takes the electrician plan into the planning scope.
#include "shell/pending_form_card.hpp"

namespace vantero {

class ElectricianPlanScopeToggle final : public PendingFormCard {
    Q_OBJECT
public:
    explicit ElectricianPlanScopeToggle(FormHost& host, QWidget* parent = nullptr);
};

}  // namespace vantero
