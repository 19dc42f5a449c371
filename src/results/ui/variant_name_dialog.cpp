/*
 * Asks for a variant name in a modal dialog and lets go of the user only when the caller's check
 * agrees or the user cancels. askVariantName builds the dialog, installs the check and runs it;
 * the confirm button leads to tryAccept, which passes the current choice to the check and closes
 * the dialog only if nothing was thrown. The widgets are the sole store of the input: choice()
 * reads them afresh for the check and again for the result.
 */
#include "results/ui/variant_name_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"

namespace vantero {

namespace {
constexpr int kMaxVariantNameLength = 120;
}

VariantNameDialog::VariantNameDialog(const QString& proposedName, bool rename, QWidget* parent) : QDialog(parent) {
    setWindowTitle(rename ? QStringLiteral("Variante benennen") : QStringLiteral("Neue Anlagenvariante"));
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name der Variante"), this));
    name_ = new QLineEdit(this);
    name_->setMaxLength(kMaxVariantNameLength);
    name_->setText(proposedName);
    layout->addWidget(name_);
    refusal_ = new QLabel(this);
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #b3261e; font-size: 11px;"));
    refusal_->hide();
    layout->addWidget(refusal_);
    if (!rename) {
        // Made only for a new variant; when renaming, the pointer stays null, and choice() relies
        // on that.
        withoutBattery_ = new QCheckBox(QStringLiteral("Kopie ohne Speicher"), this);
        layout->addWidget(withoutBattery_);
        auto* explanation = new QLabel(
            QStringLiteral("Speicherpositionen, Speicherkosten und Austauschkosten werden in der Kopie entfernt."), this);
        explanation->setWordWrap(true);
        layout->addWidget(explanation);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    confirm_ = new QPushButton(rename ? QStringLiteral("Speichern") : QStringLiteral("Variante anlegen"), this);
    setAcceptingButton(confirm_);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &VariantNameDialog::tryAccept);
    // Deferred to the event loop, after the constructor has finished. With name_ as context object
    // the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, name_, [field = name_] { field->setFocus(); });
}

void VariantNameDialog::tryAccept() {
    try {
        // Calling an empty std::function would throw, so a dialog without a check accepts whatever
        // is typed.
        if (check_) check_(choice());
    } catch (const std::exception& error) {
        // The return below skips accept(), so the typed name stays in the field for another try.
        refusal_->setText(QString::fromUtf8(error.what()));
        refusal_->show();
        return;
    }
    accept();
}

VariantNameChoice VariantNameDialog::choice() const {
    // The null test comes first: without the box the answer is false. The name is passed on
    // untrimmed.
    return {name_->text().toStdString(), withoutBattery_ && withoutBattery_->isChecked()};
}

std::optional<VariantNameChoice> askVariantName(QWidget* context, const QString& proposedName, bool rename,
                                                const DialogRunner& runner, VariantNameDialog::Check check) {
    VariantNameDialog dialog(proposedName, rename, context);
    dialog.setCheck(std::move(check));
    if (runModalDialog(dialog, runner) != QDialog::Accepted) return std::nullopt;
    // Still readable after closing, because the dialog is a local object that lives until this
    // return.
    return dialog.choice();
}

}  // namespace vantero
