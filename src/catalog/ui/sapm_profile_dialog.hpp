#pragma once
// The dialog that brings a SAPM module profile in, behind one interface:
// the program's dialog, or scripted answers in tests. It opens and returns
// at once; the answer comes later on the main thread.
#include <functional>
#include <optional>

#include "document/json.hpp"

class QWidget;

namespace vantero {

class SapmProfileDialog {
public:
    // A profile that passed validateSapmProfile, or nothing when cancelled.
    using Answer = std::function<void(std::optional<Json> profile)>;

    virtual ~SapmProfileDialog() = default;
    // Shows the dialog over parent; answer runs once, after open returned.
    virtual void open(QWidget* parent, Answer answer) = 0;
};

// The dialog in use: the program's unless a test installed its own.
SapmProfileDialog& sapmProfileDialog();
// Installs a dialog (not owned); nullptr goes back to the program's.
void setSapmProfileDialog(SapmProfileDialog* dialog);

}  // namespace vantero
