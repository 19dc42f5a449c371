/*
 * Turns compared configurations into one package file each, in two background steps behind a
 * single modal dialog. Building the dialog starts the preparation, whose finished job fills the
 * tiles; the folder button then hands that same job, with the choices made in the tiles, to the
 * writer. The steps report by changing state_ and written_, and refresh() derives what is shown
 * from those two. run_ holds the step started last, so that closing or destroying the dialog can
 * cancel it. Callbacks that may arrive late hold a QPointer and test it before touching the
 * dialog.
 */
#include "handover/ui/configuration_export_dialog.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "document/count_text.hpp"
#include "document/error_sentence.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "exports/report_export.hpp"
#include "handover/ui/offer_folder_view.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "workspace/background_job.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

const char* kChooseFolderStatus = "Exportordner wählen …";

// A cancelled job gets the fixed sentence about a changed comparison; other errors are worded by
// errorSentence(). The prefix is then cut out wherever it stands, so a sentence "FormatException:
// FormatException: x" is shown as "x".
std::string errorTextOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const BackgroundJobCancelled&) {
        return kComparisonChangedReopen;
    } catch (...) {
    }
    std::string text = errorSentence(error);
    static const std::string prefix = "FormatException: ";
    for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix)) text.erase(at, prefix.size());
    return text;
}

// "<positions> Positionen · <sheets> Datenblätter" of a planning record.
QString tileSubtitle(const Json& prepared) {
    const Json& positions = jsonAt(jsonAt(jsonAt(prepared, "materials"), "summary"), "positions");
    const Json& sheets = jsonAt(prepared, "sheets");
    // A planning record without a list of sheets counts as 0 sheets.
    const std::size_t sheetCount = sheets.is_array() ? sheets.size() : 0;
    return qt(formatGermanNumber(readNumber(positions), 0) + " Positionen · " +
              countText(sheetCount, "Datenblatt", "Datenblätter"));
}

}  // namespace

ConfigurationExportDialog::ConfigurationExportDialog(WorkspaceController& controller, std::shared_ptr<const Json> rows,
                                                     bool storageSizes, std::function<bool()> stillCurrent,
                                                     ConfigurationExportOptions options, QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      rows_(std::move(rows)),
      storageSizes_(storageSizes),
      stillCurrent_(std::move(stillCurrent)),
      options_(std::move(options)) {
    setWindowTitle(QStringLiteral("Konfigurationen für Quotara exportieren"));
    setModal(true);
    beginConfigurationPreparation(state_);
    // These hooks let code that holds only the state ask whether the dialog is still open and
    // redraw it. They capture this without a guard because state_ is a member and lives no longer
    // than the dialog.
    state_.shown = [this] { return stillShown(); };
    state_.rebuild = [this] { refresh(); };

    auto* outer = new QVBoxLayout(this);
    // Wrapped texts get their height from the fixed width.
    QWidget* content = addScrollingContent(outer, 760);
    resize(800, 700);  // the scrolling area about 760 × 600
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Missing rows, or rows that are not a list, count as 0 here; the preparation still receives
    // rows_ as it came.
    const std::size_t count = rows_ && rows_->is_array() ? rows_->size() : 0;
    column->addWidget(makeWrappedText(
        qt(countText(count, "Konfiguration", "Konfigurationen") + " · je eine eigene Exportdatei"), content));
    // Shown in both modes: a quote can only come back for one saved variant.
    column->addWidget(new HintBox(QStringLiteral("Für die spätere Kostenrückgabe die gewählte Speichergröße als Variante "
                                                 "speichern und einzeln an Quotara übergeben."),
                                  content));

    // The content has two halves, this one and afterExport_; refresh() shows exactly one of them,
    // depending on whether written_ is set.
    beforeExport_ = new QWidget(content);
    auto* before = new QVBoxLayout(beforeExport_);
    before->setContentsMargins(0, 0, 0, 0);
    before->setSpacing(10);
    before->addWidget(makeWrappedText(
        QStringLiteral("Ein neuer Unterordner enthält für jede Konfiguration eine eigene .vtplan.zip mit Stückliste, "
                       "Kundenbericht und passenden Datenblättern. Zählerarten und Dachhintergrund je Konfiguration "
                       "prüfen."),
        beforeExport_));
    if (storageSizes_) {
        before->addWidget(new HintBox(QStringLiteral("Die Speichergrößen sind Planungsannahmen. Konkrete "
                                                     "Speicherprodukte, Kompatibilität und Angebotspreise anschließend "
                                                     "ergänzen. Die Ausgangsplanung bleibt erhalten."),
                                      beforeExport_));
    }
    busyBox_ = new QWidget(beforeExport_);
    auto* busy = new QVBoxLayout(busyBox_);
    busy->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(busyBox_);
    // An empty range makes Qt show a moving bar without a percentage; progress is told by the
    // status text below it.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    busy->addWidget(progress_);
    status_ = makeSmallText(QString(), busyBox_);
    status_->setObjectName(QStringLiteral("configurationExportStatus"));
    busy->addWidget(status_);
    before->addWidget(busyBox_);
    error_ = new HintBox(QString(), beforeExport_);
    error_->setObjectName(QStringLiteral("configurationExportError"));
    before->addWidget(error_);
    tileBox_ = new QWidget(beforeExport_);
    tileColumn_ = new QVBoxLayout(tileBox_);
    tileColumn_->setContentsMargins(0, 0, 0, 0);
    tileColumn_->setSpacing(8);
    before->addWidget(tileBox_);
    column->addWidget(beforeExport_);

    afterExport_ = new QWidget(content);
    auto* after = new QVBoxLayout(afterExport_);
    after->setContentsMargins(0, 0, 0, 0);
    savedHint_ = new HintBox(QString(), afterExport_);
    after->addWidget(savedHint_);
    folder_ = new QLabel(afterExport_);
    folder_->setObjectName(QStringLiteral("configurationExportFolder"));
    folder_->setWordWrap(true);
    folder_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    after->addWidget(folder_);
    column->addWidget(afterExport_);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(close_);
    export_ = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Exportordner wählen"), this);
    setAcceptingButton(export_);
    buttons->addWidget(export_);
    outer->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, [this] { exportConfigurationsToFolder(); });

    // Every widget must exist by now, because refresh() uses them all without null checks. It also
    // runs before the preparation starts, so the dialog first appears in the state set at the top
    // of the constructor.
    refresh();
    startPreparation();
}

// Covers a dialog that is destroyed without being closed through done(). The QPointers held by
// callbacks are not null yet at this point, so closing_ has to be set before the cancel: a check
// made meanwhile then already answers no.
ConfigurationExportDialog::~ConfigurationExportDialog() {
    closing_ = true;
    if (run_) cancelConfigurationExportRun(*run_);
}

// accept(), reject() and the window's close button all end up here, so this one override catches
// each way of closing.
void ConfigurationExportDialog::done(int code) {
    // The still-current test turns false: a running step stops at its next
    // check, and nothing is shown any more.
    closing_ = true;
    if (run_) cancelConfigurationExportRun(*run_);
    QDialog::done(code);
}

QLabel* ConfigurationExportDialog::errorLabel() const { return error_->findChild<QLabel*>(); }

// Visibility would be the wrong test: the preparation starts in the constructor, before exec()
// shows the dialog, and would look unwanted from the start.
bool ConfigurationExportDialog::stillShown() const { return !closing_; }

void ConfigurationExportDialog::startPreparation() {
    const QPointer<ConfigurationExportDialog> self(this);
    // Copies the opener's test, so it can be asked after the dialog is gone; self is tested first
    // for the same reason. Without a test from the opener, only the dialog itself decides.
    auto stillWanted = [self, opener = stillCurrent_] { return self && self->stillShown() && (!opener || opener()); };
    run_ = prepareConfigurationExport(
        controller_, rows_, storageSizes_, std::move(stillWanted),
        [self](const std::string& text) {
            if (self) updateConfigurationExportStatus(self->state_, text);
        },
        [self](std::shared_ptr<ConfigurationExportJob> job, std::exception_ptr error) {
            if (!self) return;
            // The state takes over the job or the error first, since rebuildTiles() reads
            // state_.job and state_.extras.
            finishConfigurationPreparation(self->state_, std::move(job), error, self->controller_.mapSources());
            // If a tile cannot be built, the job is dropped as well: refresh() then keeps the
            // export button disabled and shows the error, so nothing can be exported that the user
            // has not seen.
            try {
                self->rebuildTiles();
            } catch (...) {
                // No exception leaves the dispatcher's callback.
                self->state_.job.reset();
                self->state_.errorText = errorTextOf(std::current_exception());
            }
            self->refresh();
        },
        options_.prepare, options_.datasheetClients);
}

void ConfigurationExportDialog::exportConfigurationsToFolder() {
    // Nothing happens before a preparation has succeeded, while a step is running, or once a
    // folder has been written; a second export needs a new dialog.
    if (!state_.job || state_.busy || written_) return;
    // Set before the folder dialog opens, so a second call arriving while the user chooses is
    // turned away by the check above.
    state_.busy = true;
    state_.errorText.clear();
    state_.progressText = kChooseFolderStatus;
    refresh();
    const QPointer<ConfigurationExportDialog> self(this);
    try {
        // Tested before asking, so the user does not pick a folder for an export that is already
        // outdated. A change is reported by an exception, which the catch below turns into the
        // error text.
        verifyConfigurationExportUnchanged(*state_.job);
        const std::optional<std::filesystem::path> folder = chooseFolder(this, QStringLiteral("Hier speichern"));
        // This dialog may have been closed or destroyed while the user was choosing, so no member
        // may be touched before this test.
        if (!self || !stillShown()) return;
        // Cancelling the choice is no error: the tiles come back and the export can be started
        // again.
        if (!folder) {
            state_.busy = false;
            refresh();
            return;
        }
        // Tested a second time because the planning may have changed while the folder dialog was
        // open.
        verifyConfigurationExportUnchanged(*state_.job);
        const auto [regular, bold] = loadReportFontFiles();
        // Replaces the preparation's run in run_, so from here on closing the dialog cancels the
        // writing.
        run_ = writeConfigurationPackages(
            state_.job, *folder, state_.extras, ExportFonts{regular, bold},
            [self](std::filesystem::path written, std::exception_ptr error) {
                if (!self || !self->stillShown()) return;
                if (error) {
                    self->exportFailed(error);
                    return;
                }
                // Setting written_ is what switches refresh() to the second half and blocks any
                // further export. On an error it stays empty.
                self->written_ = std::move(written);
                self->state_.busy = false;
                self->refresh();
            },
            options_.buildPackage);
    } catch (...) {
        // The exception may come from a time when the dialog was already closed; then there is
        // nowhere left to show it.
        if (self && stillShown()) exportFailed(std::current_exception());
    }
}

// Keeps state_.job, so the tiles return together with the error and the user can try again, for
// example with another folder.
void ConfigurationExportDialog::exportFailed(std::exception_ptr error) {
    state_.errorText = errorTextOf(error);
    state_.busy = false;
    refresh();
}

// Replaces all tiles with one per prepared configuration, in the job's order. The position k links
// a tile to its entry in state_.extras, so both lists must keep the same order.
void ConfigurationExportDialog::rebuildTiles() {
    for (CollapsibleGroup* tile : tiles_) {
        // The open state is remembered by configuration id, not by position. If two tiles shared
        // an id, the later one would overwrite the earlier one's entry.
        open_[tile->key().toStdString()] = tile->isOpen();
        // deleteLater() waits for the event loop, so without hide() the old tiles would stay
        // visible beside the new ones until then.
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    // Without a job no tiles are shown, but open_ stays filled for the next build.
    if (!state_.job) return;
    const std::vector<Json>& prepared = state_.job->prepared;
    for (std::size_t k = 0; k < prepared.size(); ++k) {
        const Json& configuration = prepared[k];
        const std::string id = valueText(jsonAt(configuration, "id"));
        const auto known = open_.find(id);
        // On the first build of A and B, A is open and B closed. If the user closes A and opens B,
        // the next build finds both in open_ and shows A closed and B open.
        const bool open = known != open_.end() ? known->second : k == 0;
        auto* body = new QWidget(tileBox_);
        auto* bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(16, 0, 0, 0);
        // The view keeps its own copy; the package takes the dialog's.
        const QPointer<ConfigurationExportDialog> self(this);
        bodyColumn->addWidget(new OfferFolderView(
            jsonAt(configuration, "project"), jsonAt(configuration, "prepared"),
            k < state_.extras.size() ? state_.extras[k] : Json::object(), controller_.mapSources(),
            [self, k](const Json& selection) {
                // Records the choice where the export reads it. A view can still call back after
                // the dialog or its entry is gone; such a choice is dropped.
                if (self && k < self->state_.extras.size()) self->state_.extras[k] = selection;
            },
            body));
        auto* tile = new CollapsibleGroup(
            qt(id), qt(std::to_string(k + 1) + ". " + valueText(jsonAt(configuration, "name"))), body, open, tileBox_);
        tile->setObjectName(QStringLiteral("configurationTile"));
        tile->setSubtitle(tileSubtitle(jsonAt(configuration, "prepared")));
        tileColumn_->addWidget(tile);
        tiles_.push_back(tile);
    }
}

// Sets every changing part from state_ and written_ and changes neither, so it can be called at
// any time and as often as needed. Code that changes them has to call it afterwards.
void ConfigurationExportDialog::refresh() {
    const bool exported = written_.has_value();
    beforeExport_->setVisible(!exported);
    afterExport_->setVisible(exported);
    busyBox_->setVisible(state_.busy);
    status_->setText(qt(state_.progressText));
    error_->setText(qt(state_.errorText));
    error_->setVisible(!state_.errorText.empty());
    // Hidden while a step runs, so the choices cannot be changed in the tiles while the packages
    // are being written.
    tileBox_->setVisible(state_.job && !state_.busy);
    if (exported) {
        // Counts the prepared configurations, one file each: 3 of them give "3 Quotara-Dateien
        // gespeichert."
        const std::size_t count = state_.job ? state_.job->prepared.size() : 0;
        savedHint_->setText(qt(std::to_string(count) +
                               " Quotara-Dateien gespeichert. Jede Datei kann einzeln eingelesen werden."));
        folder_->setText(QString::fromStdString(written_->string()));
    }
    close_->setText(exported ? QStringLiteral("Schließen") : QStringLiteral("Abbrechen"));
    export_->setVisible(!exported);
    export_->setEnabled(state_.job && !state_.busy);
}

void showConfigurationsExportDialog(QWidget* context, WorkspaceController& controller, const Json& rows,
                                    std::function<bool()> stillCurrent, bool storageSizes) {
    // The variant page hands in the controller's own rows; the job compares
    // the list itself, so it keeps that very object.
    std::shared_ptr<const Json> held = controller.variantResults && controller.variantResults.get() == &rows
                                           ? controller.variantResults
                                           : std::make_shared<const Json>(rows);
    // Shared or copied, held keeps the rows alive even if the controller takes new results while
    // the dialog is open. The empty options leave the program's own calculation, downloads and
    // package in place.
    ConfigurationExportDialog dialog(controller, std::move(held), storageSizes, std::move(stillCurrent), {}, context);
    dialog.exec();
}

}  // namespace vantero
