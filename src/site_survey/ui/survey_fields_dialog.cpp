/*
 * Asks for several labelled texts in one modal dialog and hands them back by key once all of them
 * fit their limits. showSurveyFieldsDialog builds the dialog, runs it and copies the texts out.
 * The constructor makes one Field per label and keeps it in fields_, which the live counters, the
 * look-ups by key and the final check share. Taking the texts goes through accept(), which marks
 * the fields that are refused and keeps the dialog open while there is one. result_ is filled only
 * there, so it stays empty until a check has passed.
 */
#include "site_survey/ui/survey_fields_dialog.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "document/trim_text.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "site_survey/survey_action.hpp"

namespace vantero {

SurveyFieldsDialog::SurveyFieldsDialog(QWidget* parent, const std::string& title, const SurveyFieldLabels& labels,
                                       const Json& initial, const std::map<std::string, std::size_t>& limits)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(title));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QString::fromStdString(title), this);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    // The scroll area below is at least 560 wide, which leaves 20 pixels beside this column. That
    // matters because the horizontal bar is switched off and could not bring hidden text into
    // view.
    column->setFixedWidth(540);
    auto* columnLayout = new QVBoxLayout(column);
    fields_.reserve(labels.size());
    for (const auto& [key, label] : labels) {
        Field field;
        field.key = key;
        field.limit = surveyFieldLimit(labels.size(), limits, key);
        auto* caption = new QLabel(QString::fromStdString(label), column);
        field.edit = new QPlainTextEdit(column);
        field.edit->setObjectName(QString::fromStdString("field-" + key));
        field.edit->setPlainText(QString::fromStdString(surveyFieldInitialText(initial, key)));
        field.edit->setTabChangesFocus(true);
        // One to five visible lines.
        const int line = field.edit->fontMetrics().lineSpacing();
        // With a line spacing of 16 the box may be 30 to 94 pixels high: one or five lines plus a
        // fixed 14.
        field.edit->setMinimumHeight(line + 14);
        field.edit->setMaximumHeight(5 * line + 14);
        field.counter = new QLabel(column);
        field.counter->setAlignment(Qt::AlignRight);
        // Stands under the counter in room of its own: the fields after it
        // make way, and nothing above it moves.
        field.error = new FieldMessageLine(field.counter, field.edit);
        field.error->setObjectName(QString::fromStdString("error-" + key));
        columnLayout->addWidget(caption);
        columnLayout->addWidget(field.edit);
        columnLayout->addWidget(field.counter);
        fields_.push_back(field);
    }
    // Runs after the vector is complete. The handlers keep the index k and look the field up at
    // each change, so they hold no pointer into the vector. The first count is written by hand
    // because the initial text was set before the signal was connected.
    for (std::size_t k = 0; k < fields_.size(); ++k) {
        updateCounter(fields_[k]);
        connect(fields_[k].edit, &QPlainTextEdit::textChanged, this, [this, k] {
            Field& f = fields_[k];
            updateCounter(f);
            // A shortened text clears its refusal at once.
            if (!shownRefusal(f.error).isEmpty() &&
                surveyFieldLimitError(f.edit->toPlainText().toStdString(), f.limit).empty()) {
                showRefusal(f.error, QString());
            }
        });
    }
    columnLayout->addStretch(1);
    scroll->setWidget(column);
    scroll->setMinimumWidth(560);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto* take = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    take->setObjectName(QStringLiteral("accept"));
    setAcceptingButton(take);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &SurveyFieldsDialog::accept);
    layout->addWidget(buttons);
}

// Null for a key the dialog does not have; with a repeated key the first field wins.
QPlainTextEdit* SurveyFieldsDialog::field(const std::string& key) const {
    for (const Field& f : fields_) {
        if (f.key == key) return f.edit;
    }
    return nullptr;
}

QLabel* SurveyFieldsDialog::fieldError(const std::string& key) const {
    for (const Field& f : fields_) {
        if (f.key == key) return f.error;
    }
    return nullptr;
}

void SurveyFieldsDialog::updateCounter(Field& field) {
    const std::size_t count = static_cast<std::size_t>(field.edit->toPlainText().size());
    field.counter->setText(QStringLiteral("%1 / %2").arg(count).arg(field.limit));
}

void SurveyFieldsDialog::accept() {
    bool valid = true;
    // Goes through all fields instead of stopping at the first refusal, so the messages appear
    // together. A field that passes gets an empty text, which clears an older message.
    for (Field& f : fields_) {
        const std::string error = surveyFieldLimitError(f.edit->toPlainText().toStdString(), f.limit);
        showRefusal(f.error, QString::fromStdString(error));
        valid = valid && error.empty();
    }
    if (!valid) return;
    result_.clear();
    for (const Field& f : fields_) {
        // The check above saw the text as typed, trimming comes after it. A field left blank still
        // gets an entry, with an empty text.
        result_[f.key] = std::string(trimWhitespace(f.edit->toPlainText().toStdString()));
    }
    QDialog::accept();
}

std::optional<SurveyFieldTexts> showSurveyFieldsDialog(QWidget* screen, const std::string& title,
                                                       const SurveyFieldLabels& labels, const Json& initial,
                                                       const std::map<std::string, std::size_t>& limits) {
    SurveyFieldsDialog dialog(screen, title, labels, initial, limits);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // This is the class's own result(), which hides the exit code of QDialog::result(). The texts
    // are copied into the optional before the dialog on the stack is destroyed.
    return dialog.result();
}

}  // namespace vantero
