#pragma once
// The card of an editor that its own subsystem fills in later: its title,
// and refresh() with the rest of the form.
#include "shell/form_cards.hpp"

namespace vantero {

class FormHost;

class PendingFormCard : public FormCard {
    Q_OBJECT
public:
    PendingFormCard(FormHost& host, const QString& title, QWidget* parent = nullptr)
        : FormCard(title, parent), host_(host) {}
    virtual void refresh() {}

protected:
    FormHost& host_;
};

}  // namespace vantero
