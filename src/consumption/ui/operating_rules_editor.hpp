#pragma once
// Editor of consumption.management: operating rules, tariffs, flexible loads.
#include "shell/pending_form_card.hpp"

namespace vantero {

class OperatingRulesEditor final : public PendingFormCard {
    Q_OBJECT
public:
    explicit OperatingRulesEditor(FormHost& host, QWidget* parent = nullptr);
};

}  // namespace vantero
