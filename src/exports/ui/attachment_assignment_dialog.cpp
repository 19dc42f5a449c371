/*
 * Builds the form for one attachment record and turns the answer into an assigned record. Choosing
 * a category or ticking a product updates categoryValue_ and bindings_ at once, while the note is
 * read from its field only on confirming. assign() hands all of it to confirmAttachmentAssignment,
 * and either keeps the returned record and closes or shows the error and stays open. The free
 * function at the end runs the dialog modally and copies the result out before the dialog is
 * deleted.
 */
#include "exports/ui/attachment_assignment_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "exports/handoff_section.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/form_cards.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

// record_ must stay declared before categoryValue_ and bindings_, because both are read from the
// copy and not from the argument. A record that is no object becomes an empty one, and rows that
// are no array become an empty list, so the code below needs no further type checks on them.
AttachmentAssignmentDialog::AttachmentAssignmentDialog(const Json& record, Json rows, QWidget* parent)
    : QDialog(parent),
      record_(record.is_object() ? deepCopyJson(record) : Json::object()),
      rows_(rows.is_array() ? std::move(rows) : Json::array()),
      categoryValue_(attachmentCategoryOf(record_)),
      bindings_(attachmentBindingsOf(record_)) {
    setWindowTitle(QStringLiteral("Projektunterlage zuordnen"));
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Projektunterlage zuordnen"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
    column->addWidget(heading);
    QWidget* content = addScrollingContent(column, 540);
    resize(580, 560);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);

    summary_ = makeWrappedText(
        qt(textOf(jsonAt(record_, "name")) + " · " + formatAttachmentSize(jsonAt(record_, "size"))), content);
    // A file name is shown as it is, never as markup.
    summary_->setTextFormat(Qt::PlainText);
    body->addWidget(summary_);

    category_ = new LabelledCombo(QStringLiteral("Art der Unterlage"), content);
    LabelledCombo::Entries categories;
    for (const HandoffLabel& category : kAttachmentCategories) {
        categories.emplace_back(QString::fromUtf8(category.key), QString::fromUtf8(category.label));
    }
    category_->setEntries(categories);
    // Preselected before onChosen is set, so this cannot reach refresh() while datasheets_ is
    // still null.
    category_->setCurrentValue(qt(categoryValue_));
    category_->onChosen = [this](const QString& value) {
        categoryValue_ = value.toStdString();
        refresh();
    };
    body->addWidget(category_);

    datasheets_ = new QWidget(content);
    auto* sheetColumn = new QVBoxLayout(datasheets_);
    sheetColumn->setContentsMargins(0, 0, 0, 0);
    sheetColumn->addWidget(
        makeWrappedText(QStringLiteral("Datenblatt gilt für diese Produkte (Hersteller und Modell geprüft):"),
                        datasheets_));
    noProducts_ = makeWrappedText(QStringLiteral("Zuerst Produkte in der Planung auswählen."), datasheets_);
    noProducts_->setVisible(rows_.empty());
    sheetColumn->addWidget(noProducts_);
    for (const Json& row : rows_) {
        // Copied out as strings because the toggle handler below captures both by value and runs
        // long after this loop has ended.
        const std::string positionId = textOf(jsonAt(row, "positionId"));
        const std::string productKey = textOf(jsonAt(row, "productKey"));
        // Only a JSON true counts; a missing value or the text "true" leaves the row locked.
        const bool selected = jsonAt(row, "selected") == Json(true);
        Entry entry;
        entry.box = new QCheckBox(qt(textOf(jsonAt(row, "name"))), datasheets_);
        const auto bound = bindings_.find(positionId);
        // Ticked only if the stored binding names the product the row has now. With p1 bound to A
        // and the row now at B, the box starts unticked with the stale hint, and the binding to A
        // stays in bindings_ until the box is toggled.
        entry.box->setChecked(bound != bindings_.end() && bound->second == productKey);
        entry.box->setEnabled(selected);
        QString subtitle;
        // An open product comes first: its hint is shown even if the row also has an outdated
        // binding.
        if (!selected) {
            subtitle = QString::fromUtf8(kProductStillOpen);
        } else if (bound != bindings_.end() && bound->second != productKey) {
            subtitle = QString::fromUtf8(kStaleBinding);
        }
        // Made even when there is no hint and then hidden, so that productSubtitle() has a label
        // to return for each row.
        entry.subtitle = new QLabel(subtitle, datasheets_);
        entry.subtitle->setWordWrap(true);
        entry.subtitle->setStyleSheet(QStringLiteral("color: #5f6368; margin-left: 24px;"));
        entry.subtitle->setVisible(!subtitle.isEmpty());
        // Connected after setChecked, so the initial state does not write into bindings_. The map
        // is keyed by position, so ticking replaces an older product of the same position instead
        // of adding a second one.
        connect(entry.box, &QCheckBox::toggled, this, [this, positionId, productKey](bool on) {
            if (on) {
                bindings_[positionId] = productKey;
            } else {
                bindings_.erase(positionId);
            }
        });
        sheetColumn->addWidget(entry.box);
        sheetColumn->addWidget(entry.subtitle);
        entries_.push_back(entry);
    }
    body->addWidget(datasheets_);

    body->addWidget(new QLabel(QStringLiteral("Hinweis (optional)"), content));
    note_ = new QPlainTextEdit(content);
    note_->setPlainText(qt(textOf(jsonAt(record_, "notes"))));
    // Three text lines in the current font plus a fixed margin: a line spacing of 17 gives 17 * 3
    // + 14 = 65 pixels.
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 3 + 14);
    body->addWidget(note_);
    error_ = new HintBox(QString(), content);
    error_->setVisible(false);
    body->addWidget(error_);
    body->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    assign_ = new QPushButton(QStringLiteral("Zuordnen"), this);
    setAcceptingButton(assign_);
    buttons->addWidget(cancel_);
    buttons->addWidget(assign_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(assign_, &QPushButton::clicked, this, [this] { assign(); });
    refresh();
}

// Hides the block without touching bindings_, so going to another category and back shows the same
// ticks. The bindings are handed to confirmAttachmentAssignment whatever the category is.
void AttachmentAssignmentDialog::refresh() { datasheets_->setVisible(categoryValue_ == "datasheet"); }

void AttachmentAssignmentDialog::assign() {
    try {
        // result_ is assigned only when this returns. If it throws, result_ stays empty, the
        // dialog stays open for another try, and the catch-all keeps the exception from leaving
        // the click handler.
        result_ = confirmAttachmentAssignment(record_, categoryValue_, bindings_, rows_,
                                              note_->toPlainText().toStdString());
    } catch (...) {
        error_->setText(qt(errorSentence(std::current_exception())));
        error_->setVisible(true);
        return;
    }
    accept();
}

// exec() runs its own event loop, in which context can be destroyed and take this child dialog
// with it. The QPointer then turns null and the answer is nothing.
std::optional<Json> openAttachmentAssignmentDialog(QWidget* context, const Json& record, const Json& rows) {
    QPointer<AttachmentAssignmentDialog> dialog = new AttachmentAssignmentDialog(record, rows, context);
    dialog->setModal(true);
    dialog->exec();
    // result() here hides QDialog::result(), so this is the record and not the dialog code. It is
    // a copy and does not depend on the dialog, which is deleted later.
    std::optional<Json> result = dialog ? dialog->result() : std::nullopt;
    // The note field goes a moment after the dialog closed, as its closing animation ends.
    if (dialog) QTimer::singleShot(300, dialog, [dialog] { if (dialog) dialog->deleteLater(); });
    return result;
}

}  // namespace vantero
