/*
 * Lets the user bring in a module profile as JSON text, from a file, from a template or typed, and
 * answers with the parsed profile. All ways in fill the same text box, and only the accepting
 * button parses it, so a loaded file can still be edited first. Callers reach the dialog through
 * an interface that returns at once and delivers the answer when the dialog finishes. A
 * replacement can be installed behind that interface.
 */
#include "catalog/ui/sapm_profile_dialog.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "catalog/sapm_profile_text.hpp"
#include "catalog/ui/sapm_profile_import_dialog.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"

namespace vantero {

SapmProfileImportDialog::SapmProfileImportDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Belegtes Modulprofil importieren"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(layout, 660);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeWrappedText(
        QStringLiteral("SAPM-Koeffizienten des konkreten Moduls aus einem Prüfbericht oder einer nachvollziehbaren "
                       "Datenbank verwenden. Quelle und belegten Betriebsbereich angeben. Nennleistung und "
                       "Temperaturkoeffizient allein reichen nicht aus."),
        content));
    column->addSpacing(12);
    auto* buttonRow = new QWidget(content);
    auto* flow = new FlowLayout(buttonRow, 8);
    openFile_ = new QPushButton(QStringLiteral("JSON-Datei öffnen"), buttonRow);
    template_ = new QPushButton(QStringLiteral("Leere Vorlage einsetzen"), buttonRow);
    flow->addWidget(openFile_);
    flow->addWidget(template_);
    column->addWidget(buttonRow);
    column->addSpacing(12);
    column->addWidget(new QLabel(QStringLiteral("SAPM-Profil (JSON)"), content));
    text_ = new QPlainTextEdit(content);
    // Room for 16 lines and 12 px more: a line spacing of 15 px gives 252 px.
    text_->setFixedHeight(QFontMetrics(text_->font()).lineSpacing() * 16 + 12);
    column->addWidget(text_);
    column->addSpacing(12);
    error_ = makeRefusalText(content);
    error_->setWordWrap(true);
    column->addWidget(error_);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    accept_ = new QPushButton(QStringLiteral("Profil prüfen und übernehmen"), this);
    setAcceptingButton(accept_);
    buttons->addWidget(cancel);
    buttons->addWidget(accept_);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(openFile_, &QPushButton::clicked, this, &SapmProfileImportDialog::openFile);
    connect(template_, &QPushButton::clicked, this, &SapmProfileImportDialog::insertTemplate);
    connect(accept_, &QPushButton::clicked, this, &SapmProfileImportDialog::check);
    resize(700, 620);
}

// An empty sentence hides the label, which is how the other methods clear an old error.
void SapmProfileImportDialog::showError(const QString& sentence) {
    error_->setText(sentence);
    error_->setVisible(!sentence.isEmpty());
}

void SapmProfileImportDialog::openFile() {
    // The file dialog runs its own event loop, in which this dialog can be closed or destroyed.
    const QPointer<SapmProfileImportDialog> self(this);
    try {
        const std::optional<std::string> text = pickTextFile(this, {QStringLiteral("json")},
                                                             static_cast<qint64>(kSapmProfileMaxBytes),
                                                             QStringLiteral("SAPM-Modulprofil"));
        // self is tested before isVisible, which must not be called on a destroyed dialog. A
        // cancelled choice leaves text and error as they were.
        if (!text || !self || !isVisible()) return;
        text_->setPlainText(QString::fromStdString(*text));
        showError({});
    } catch (const std::exception& error) {
        // The same test as above, since the failure may arrive after the dialog has gone.
        if (self && isVisible()) showError(errorSnackBarText(error));
    }
}

// Replaces whatever is in the box; the old error goes too, as it spoke of the former text.
void SapmProfileImportDialog::insertTemplate() {
    text_->setPlainText(QString::fromStdString(writeJsonIndented(emptySapmProfileTemplate())));
    showError({});
}

void SapmProfileImportDialog::check() {
    try {
        // Parsing throws on a bad text, so accept runs only once profile_ is filled.
        profile_ = parseSapmProfileText(text_->toPlainText().toStdString());
        accept();
    } catch (const std::exception& error) {
        // Leaves no profile behind, so a cancel after a failed try answers with nothing.
        profile_.reset();
        showError(errorSnackBarText(error));
    }
}

namespace {

class ProgramSapmProfileDialog final : public SapmProfileDialog {
public:
    void open(QWidget* parent, Answer answer) override {
        auto* dialog = new SapmProfileImportDialog(parent);
        // The dialog frees itself once closed, as open returns without keeping a pointer to it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Shared, so that the handler, whose captures are constant, can still empty the answer
        // after using it.
        auto pending = std::make_shared<Answer>(std::move(answer));
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending](int) {
            // Covers an empty answer passed by the caller as well as one already used.
            if (!*pending) return;
            // Moved out and cleared before the call, so the answer cannot run twice even if it
            // leads back here.
            const Answer once = std::move(*pending);
            *pending = nullptr;
            once(dialog->profile());
        });
        dialog->open();
    }
};

// Null stands for the program's own dialog.
SapmProfileDialog* installed = nullptr;

}  // namespace

SapmProfileDialog& sapmProfileDialog() {
    // Made on first use and shared by all callers, which works because it holds no state; each
    // open makes a new dialog.
    static ProgramSapmProfileDialog program;
    return installed != nullptr ? *installed : program;
}

// Only the pointer is kept, so the installed object must outlive its use; pass nullptr before
// destroying it.
void setSapmProfileDialog(SapmProfileDialog* dialog) { installed = dialog; }

}  // namespace vantero
