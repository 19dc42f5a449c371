#pragma once
// A card of the input form whose editor writes through the form host; the
// form brings it up to date with refresh() together with its own fields.
#include "shell/form_cards.hpp"

namespace vantero {

class FormHost;

class FormHostCard : public FormCard {
    Q_OBJECT
public:
    FormHostCard(FormHost& host, const QString& title, QWidget* parent = nullptr)
        : FormCard(title, parent), host_(host) {}
    virtual void refresh() {}

protected:
    FormHost& host_;
};

}  // namespace vantero
