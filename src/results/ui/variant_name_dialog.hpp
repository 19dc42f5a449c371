#pragma once
// "Neue Anlagenvariante" / "Variante benennen": the name of a new or the
// open variant, and for a copy whether it leaves the storage out.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "shell/catalog_draft_adoption.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantero {

struct VariantNameChoice {
    std::string name;  // as typed
    bool withoutBattery = false;
};

class VariantNameDialog final : public QDialog {
    Q_OBJECT
public:
    VariantNameDialog(const QString& proposedName, bool rename, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return name_; }
    // Null when renaming.
    QCheckBox* withoutBatteryBox() const { return withoutBattery_; }
    QPushButton* confirmButton() const { return confirm_; }
    VariantNameChoice choice() const;
    // The check of the choice before the dialog closes: throws the sentence
    // that keeps it open with the name as typed.
    using Check = std::function<void(const VariantNameChoice&)>;
    void setCheck(Check check) { check_ = std::move(check); }
    QLabel* refusalLabel() const { return refusal_; }

private:
    void tryAccept();

    Check check_;
    QLabel* refusal_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* withoutBattery_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// The choice, or nothing when cancelled.
std::optional<VariantNameChoice> askVariantName(QWidget* context, const QString& proposedName, bool rename,
                                                const DialogRunner& runner = {},
                                                VariantNameDialog::Check check = {});

}  // namespace vantero
