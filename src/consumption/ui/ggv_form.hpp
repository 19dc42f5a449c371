#pragma once
// The form of the shared building supply (ggv), keyed by "ggv:<project id>".
#include "shell/pending_form_card.hpp"

namespace vantero {

class GgvForm final : public PendingFormCard {
    Q_OBJECT
public:
    explicit GgvForm(FormHost& host, const QString& identity, QWidget* parent = nullptr);
    const QString& identity() const { return identity_; }

private:
    QString identity_;
};

}  // namespace vantero
