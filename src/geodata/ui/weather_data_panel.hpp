#pragma once
// The site weather panel, keyed by "weather-<project id>".
#include "shell/pending_form_card.hpp"

namespace vantero {

class WeatherDataPanel final : public PendingFormCard {
    Q_OBJECT
public:
    explicit WeatherDataPanel(FormHost& host, const QString& identity, QWidget* parent = nullptr);
    const QString& identity() const { return identity_; }

private:
    QString identity_;
};

}  // namespace vantero
