#pragma once
// The module model section of the plant card.
#include "shell/pending_form_card.hpp"

namespace vantero {

class PvResponseSection final : public PendingFormCard {
    Q_OBJECT
public:
    explicit PvResponseSection(FormHost& host, QWidget* parent = nullptr);
};

}  // namespace vantero
