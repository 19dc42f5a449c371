/*
 * Turns pasted data sheet text into stored suggestions, lets the user confirm them one by one, and
 * adopts the confirmed ones into the project. The steps communicate through the project's
 * "sourceDraft" record: extraction writes it, each check box changes it, refresh draws the rows
 * from it and adoption reads it. The pasted text and its reference live only in the input widgets
 * until extraction runs. The widgets therefore hold no confirmation state of their own, and
 * refresh can redraw them from the record at any time.
 */
#include "results/ui/datasheet_panel.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "forms/number_field_state.hpp"
#include "results/analysis_workspace.hpp"
#include "results/datasheet_values.hpp"
#include "results/ui/model_workspace_host.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {
namespace {

// Counted in QString units, that is UTF-16 code units, not bytes.
constexpr int kMaxPastedCharacters = 200000;

QString qt(const std::string& text) { return QString::fromStdString(text); }
// Gives an empty string for a value that is not a string, so an incomplete row still gets a
// caption instead of an exception.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }


}  // namespace

// The message callback is called without a check, also inside a catch block, so it must hold a
// callable.
DatasheetPanel::DatasheetPanel(WorkspaceModel& model, std::function<void(const QString&)> message, QWidget* parent)
    : QWidget(parent), model_(model), message_(std::move(message)) {
    setObjectName(QStringLiteral("datasheetPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeWrappedText(
        QStringLiteral("Text aus einem konkreten Datenblatt oder Anschlussdokument einfügen. Treffer bleiben zunächst "
                       "unbestätigt. Mehrdeutige Modelltabellen eingrenzen; Originaldokument unter Projektunterlagen "
                       "zuordnen."),
        this));
    reference_ = new QLineEdit(this);
    reference_->setPlaceholderText(QStringLiteral("Dokument, Hersteller/Netzbetreiber, Datum und Seite"));
    layout->addWidget(new QLabel(QStringLiteral("Dokument, Hersteller/Netzbetreiber, Datum und Seite"), this));
    layout->addWidget(reference_);
    layout->addWidget(new QLabel(QStringLiteral("Originaltext"), this));
    text_ = new QPlainTextEdit(this);
    text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 6 + 14);
    // The field takes at most 200,000 characters; longer pastes are cut.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = text_->toPlainText();
        if (text.size() <= kMaxPastedCharacters) return;
        // Without the blocker, setPlainText would emit textChanged and enter this handler again. A
        // text of 200,000 characters returns above untouched, while one of 200,001 loses its last
        // character. Replacing the text also resets the undo history, so it happens only beyond
        // the limit.
        const QSignalBlocker block(text_);
        text_->setPlainText(text.left(kMaxPastedCharacters));
    });
    layout->addWidget(text_);
    suggest_ = new QPushButton(QStringLiteral("Belegte Zahlen als Vorschläge erkennen"), this);
    connect(suggest_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { suggestDatasheetValues(); }); });
    layout->addWidget(suggest_, 0, Qt::AlignLeft);

    suggestions_ = new QWidget(this);
    auto* suggestionsLayout = new QVBoxLayout(suggestions_);
    suggestionsLayout->setContentsMargins(0, 0, 0, 0);
    none_ = makeWrappedText(
        QStringLiteral("Keine eindeutig bezeichneten Werte erkannt. Originalangabe manuell erfassen."), suggestions_);
    suggestionsLayout->addWidget(none_);
    auto* rows = new QWidget(suggestions_);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    suggestionsLayout->addWidget(rows);
    apply_ = new QPushButton(QStringLiteral("Bestätigte Temperatur-/Anschlusswerte übernehmen"), suggestions_);
    connect(apply_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { applyConfirmedDatasheetValues(); }); });
    suggestionsLayout->addWidget(apply_, 0, Qt::AlignLeft);
    layout->addWidget(suggestions_);
    // Has to come last, because refresh uses the suggestion widgets created above.
    refresh();
}

void DatasheetPanel::refresh() {
    const Json& record = jsonAt(readAnalysisWorkspace(model_.project()), "sourceDraft");
    // Without a stored record the whole area is hidden, including the adopt button. A record with
    // zero rows keeps it visible and shows the hint that nothing was recognised.
    suggestions_->setVisible(record.is_object());
    if (!record.is_object()) return;
    const Json& rows = jsonAt(record, "rows");
    const std::size_t count = rows.is_array() ? rows.size() : 0;
    none_->setVisible(count == 0);
    // One check box per row; the list is rebuilt only when it grew or shrank.
    if (rows_.size() != count) {
        // deleteLater keeps the old widgets alive until control returns to the event loop, so a
        // box that is still emitting its signal is not destroyed under it.
        for (QCheckBox* box : rows_) box->deleteLater();
        for (QLabel* label : subtitles_) label->deleteLater();
        rows_.clear();
        subtitles_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            auto* box = new QCheckBox(rowsLayout_->parentWidget());
            // The position is captured by value and stays right because a changed count rebuilds
            // the whole list.
            const int index = static_cast<int>(i);
            connect(box, &QCheckBox::toggled, this, [this, index](bool on) {
                runWorkspaceAction(this, [this, index, on] { setSuggestionConfirmed(index, on); });
            });
            auto* subtitle = makeSmallText(QString(), rowsLayout_->parentWidget());
            rowsLayout_->addWidget(box);
            rowsLayout_->addWidget(subtitle);
            rows_.push_back(box);
            subtitles_.push_back(subtitle);
        }
    }
    // Runs on every refresh, since three old rows may give way to three different ones without a
    // rebuild. State and texts of the reused widgets are all overwritten.
    for (std::size_t i = 0; i < count; ++i) {
        const Json& row = rows[i];
        // setChecked would otherwise emit toggled and write the value just read back into the
        // record.
        const QSignalBlocker block(rows_[i]);
        // Only a JSON true checks the box; a missing or different value leaves it unchecked.
        rows_[i]->setChecked(jsonAt(row, "confirmed") == Json(true));
        rows_[i]->setText(qt(textOf(jsonAt(row, "label")) + ": " + numberFieldDisplayText(jsonAt(row, "value"), true)));
        std::string subtitle = "„" + textOf(jsonAt(row, "quote")) + "“ · " + textOf(jsonAt(row, "source"));
        if (jsonAt(row, "ambiguous") == Json(true)) subtitle += " · Mehrere Treffer: zutreffendes Modell auswählen";
        subtitles_[i]->setText(qt(subtitle));
    }
}

// Extraction comes before the write, so if it throws, nothing is written and the page message
// shows the error. The record is built anew from source and rows, so confirmations of earlier rows
// are not carried over.
void DatasheetPanel::suggestDatasheetValues() {
    try {
        const std::string reference = reference_->text().toStdString();
        Json rows = extractDatasheetValues(text_->toPlainText().toStdString(), reference);
        writeAnalysisWorkspaceRecord(model_, "sourceDraft",
                                     Json::object({{"source", reference}, {"rows", std::move(rows)}}));
        message_(QString());
    } catch (...) {
        message_(qt(errorSentence(std::current_exception())));
    }
}

void DatasheetPanel::setSuggestionConfirmed(int index, bool confirmed) {
    const Json& record = jsonAt(readAnalysisWorkspace(model_.project()), "sourceDraft");
    // The sign is tested before the cast, as -1 would turn into a huge unsigned position.
    if (!record.is_object() || index < 0) return;
    writeAnalysisWorkspaceRecord(model_, "sourceDraft",
                                 suggestionRecordWithConfirmed(record, static_cast<std::size_t>(index), confirmed));
}

void DatasheetPanel::applyConfirmedDatasheetValues() {
    const Json record = Json(jsonAt(readAnalysisWorkspace(model_.project()), "sourceDraft"));
    ModelWorkspaceHost host(model_);
    try {
        // The qualification is needed: the member function of the same name hides the free one,
        // and an unqualified call with two arguments would not compile.
        const int count = vantero::applyConfirmedDatasheetValues(host, record);
        showSnackBar(this, qt(adoptedDatasheetValuesText(count)));
    } catch (const std::exception& error) {
        // Adoption reports success and failure in a snack bar, not through the page message that
        // extraction uses.
        showErrorSnackBar(this, error);
    }
}

}  // namespace vantero
