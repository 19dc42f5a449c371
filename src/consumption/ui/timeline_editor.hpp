#pragma once
// Editor of consumption.timeline: vehicles and the heat pump's thermal block.
#include "shell/pending_form_card.hpp"

namespace vantero {

class TimelineEditor final : public PendingFormCard {
    Q_OBJECT
public:
    explicit TimelineEditor(FormHost& host, QWidget* parent = nullptr);
};

}  // namespace vantero
