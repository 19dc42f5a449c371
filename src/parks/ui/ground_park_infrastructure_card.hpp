#pragma once
// Summary of a ground park's electrical infrastructure and offtake contract.
#include "shell/pending_form_card.hpp"

namespace vantero {

class GroundParkInfrastructureCard final : public PendingFormCard {
    Q_OBJECT
public:
    explicit GroundParkInfrastructureCard(FormHost& host, QWidget* parent = nullptr);
};

}  // namespace vantero
