/*
 * Edits one extra material row in a modal dialog. The constructor copies the row and builds the
 * inputs, whose callbacks write each change straight into that working copy, so the caller's Json
 * stays untouched. Saving flushes the fields, checks the working copy and only then fills the
 * result and accepts; a failed check keeps the dialog open with the error shown. The free function
 * at the end runs the dialog and hands back the result, which is empty unless a save succeeded.
 */
#include "exports/ui/material_extra_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "document/material_extras.hpp"
#include "exports/material_extras_editing.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {
namespace {

// The key names the member of the row and is also what field() looks up.
struct RowField {
    const char* key;
    const char* label;
};
constexpr RowField kRowFields[] = {
    {"name", "Bezeichnung"}, {"manufacturer", "Hersteller (optional)"}, {"sku", "Artikelnummer"},
    {"quantity", "Menge"},   {"unit", "Einheit"},                       {"notes", "Hinweis / Bemessungsgrundlage"},
};

}  // namespace

// Anything but an object, such as null, starts from newMaterialExtraRow(). The flag existing picks
// only the title and has no part in that choice.
MaterialExtraDialog::MaterialExtraDialog(const Json& row, bool existing, QWidget* parent)
    : QDialog(parent), row_(row.is_object() ? deepCopyJson(row) : newMaterialExtraRow()) {
    const QString title =
        existing ? QStringLiteral("Materialposition bearbeiten") : QStringLiteral("Materialposition ergänzen");
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
    column->addWidget(heading);
    QWidget* content = addScrollingContent(column, 500);
    resize(540, 620);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);

    kind_ = new LabelledCombo(QStringLiteral("Art der Position"), content);
    LabelledCombo::Entries kinds;
    for (const HandoffLabel& kind : kMaterialKinds) {
        kinds.emplace_back(QString::fromUtf8(kind.key), QString::fromUtf8(kind.label));
    }
    kind_->setEntries(kinds);
    const Json& kind = jsonAt(row_, "kind");
    kind_->setCurrentValue(kind.is_string() ? QString::fromStdString(kind.get<std::string>()) : QString());
    // Attached after the value is set, so filling the combo cannot write to row_: a kind that is
    // not text stays as it is until the user chooses one.
    kind_->onChosen = [this](const QString& value) { row_["kind"] = value.toStdString(); };
    body->addWidget(kind_);

    for (const RowField& row : kRowFields) {
        const std::string key = row.key;
        const bool number = key == "quantity";
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(row.label);
        config.value = jsonAt(row_, key);
        config.numberMode = number;
        config.identity = QStringLiteral("materialExtra:") + QString::fromStdString(key);
        auto* field = new GermanNumberField(config, content);
        // The key is captured by value, since the loop's string ends with its iteration while the
        // callback lives on with the field.
        field->onChanged = [this, key](const Json& value) { row_[key] = value; };
        // An unreadable quantity stores nothing readable; the field shows its hint.
        if (number) field->onInvalid = [this] { row_["quantity"] = nullptr; };
        body->addWidget(field);
        fields_.emplace_back(key, field);
    }
    error_ = new HintBox(QString(), content);
    error_->setVisible(false);
    body->addWidget(error_);
    body->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    setAcceptingButton(save_);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
}

GermanNumberField* MaterialExtraDialog::field(const std::string& key) const {
    for (const auto& [k, field] : fields_) {
        if (k == key) return field;
    }
    return nullptr;
}

void MaterialExtraDialog::save() {
    // The text still being typed counts.
    for (const auto& [key, field] : fields_) field->finishEdit();
    try {
        // The validator takes a list, so the row goes in as a list of one.
        validateMaterialExtras(Json::array({row_}));
    } catch (...) {
        error_->setText(QString::fromStdString(errorSentence(std::current_exception())));
        error_->setVisible(true);
        return;
    }
    // Reached only after a passed check, and set before accept() ends exec(), so the caller finds
    // the result in place.
    result_ = deepCopyJson(row_);
    accept();
}

std::optional<Json> showMaterialExtraDialog(QWidget* context, const Json& row, bool existing) {
    QPointer<MaterialExtraDialog> dialog = new MaterialExtraDialog(row, existing, context);
    dialog->setModal(true);
    dialog->exec();
    // exec() runs its own event loop, in which the parent may be destroyed and the dialog with it;
    // the guarded pointer is then null and nothing is returned. result() is the dialog's own
    // accessor and hides the int of QDialog::result().
    std::optional<Json> result = dialog ? dialog->result() : std::nullopt;
    // The inputs go a moment after the dialog closed, as its closing animation ends.
    if (dialog) QTimer::singleShot(300, dialog, [dialog] { if (dialog) dialog->deleteLater(); });
    return result;
}

}  // namespace vantero
