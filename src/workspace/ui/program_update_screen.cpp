/*
 * Builds one scrolling page and drives a two-step check: first a proof is obtained, then the
 * package it names is checked. The steps write their results to verified_, status_ and package_,
 * and refresh() redraws the widgets from those fields and busy_. The proof and package buttons run
 * through runUpdateAction(), while the online look-up manages busy_ itself because its work ends
 * on another thread. A proof from either source must be in verified_ before the package step does
 * anything.
 */
#include "workspace/ui/program_update_screen.hpp"

#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <thread>

#include "document/format_error.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/program_update.hpp"
#include "workspace/program_update_online.hpp"

namespace vantero {
namespace {

// A null or a value of another type gives an empty string, because get<std::string>() would throw
// on it; a field that is not text shows as blank on the page.
QString text(const Json& value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); }

// Addresses, file names and notes use this label so that they can be marked and copied by mouse or
// keyboard.
QLabel* selectable(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

// The widgets stored in members must all exist before the closing refresh(), which uses them
// without null checks and sets the first visible state: no proof, no links, no progress bar.
ProgramUpdateScreen::ProgramUpdateScreen(WorkspaceModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("programUpdateScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 18, 24, 24);
    scroll->setWidget(content);

    auto* body = new QWidget();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("Installierte Version: ") + QStringLiteral(VANTERO_APP_VERSION), body));
    auto* note = new QLabel(QStringLiteral("Beim Ersetzen des Programmordners bleiben die lokalen Projekte erhalten. "
                                           "Programmpakete stellt der Anbieter bereit unter:"),
                            body);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* page = selectable(body);
    page->setText(QString::fromLatin1(kUpdateDownloadPage));
    layout->addWidget(page);
    online_ = new QPushButton(QStringLiteral("Online nach Update suchen"), body);
    online_->setObjectName(QStringLiteral("onlineCheck"));
    online_->setIcon(appIcon(AppIcon::Refresh));
    layout->addWidget(online_, 0, Qt::AlignLeft);
    onlineLinks_ = new QWidget(body);
    auto* links = new QVBoxLayout(onlineLinks_);
    links->setContentsMargins(0, 0, 0, 0);
    downloadUrl_ = selectable(onlineLinks_);
    manifestUrl_ = selectable(onlineLinks_);
    links->addWidget(downloadUrl_);
    links->addWidget(manifestUrl_);
    layout->addWidget(onlineLinks_);
    auto* how = new QLabel(QStringLiteral("Vom Anbieter erhalten Sie das vollständige Programmpaket und die zugehörige "
                                          ".vtupdate-Datei. Beide Dateien können über einen Download oder offline "
                                          "übertragen werden."),
                           body);
    how->setWordWrap(true);
    layout->addWidget(how);
    openProof_ = new QPushButton(QStringLiteral("1 · Update-Nachweis öffnen"), body);
    openProof_->setObjectName(QStringLiteral("openProof"));
    openProof_->setProperty("primary", true);
    layout->addWidget(openProof_, 0, Qt::AlignLeft);
    verifiedBox_ = new QWidget(body);
    auto* verified = new QVBoxLayout(verifiedBox_);
    verified->setContentsMargins(0, 0, 0, 0);
    auto* hintFrame = buildHintBox(QString(), verifiedBox_);
    // The label is looked up inside the finished frame so that refresh() can change its text
    // later. This relies on buildHintBox() creating a QLabel even for an empty text; otherwise
    // refresh() would write through a null pointer once a proof is there.
    verifiedHint_ = hintFrame->findChild<QLabel*>();
    verified->addWidget(hintFrame);
    verifiedText_ = selectable(verifiedBox_);
    verified->addWidget(verifiedText_);
    checkPackage_ = new QPushButton(QStringLiteral("2 · Zugehöriges Programmpaket prüfen"), verifiedBox_);
    checkPackage_->setObjectName(QStringLiteral("checkPackage"));
    verified->addWidget(checkPackage_, 0, Qt::AlignLeft);
    layout->addWidget(verifiedBox_);
    progress_ = new QProgressBar(body);
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar, as no step reports how
    // far it is.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    auto* statusHolder = new QWidget(body);
    statusBox_ = new QVBoxLayout(statusHolder);
    statusBox_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(statusHolder);
    auto* packageHolder = new QWidget(body);
    packageBox_ = new QVBoxLayout(packageHolder);
    packageBox_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(packageHolder);
    column->addWidget(buildSectionCard(QStringLiteral("Vantero aktualisieren"), {body}, content));
    column->addStretch(1);

    // Connected without runUpdateAction(), because the look-up is still running when the click
    // handler returns; onlineCheckAction() sets busy_ and its posted answer clears it.
    connect(online_, &QPushButton::clicked, this, [this]() { onlineCheckAction(); });
    connect(openProof_, &QPushButton::clicked, this, [this]() { runUpdateAction([this]() { openProofAction(); }); });
    connect(checkPackage_, &QPushButton::clicked, this, [this]() { runUpdateAction([this]() { checkPackageAction(); }); });
    refresh();
}

// Can be called at any time, since it only reads the state fields. Code that changes one of them
// needs a call afterwards for the change to show.
void ProgramUpdateScreen::refresh() {
    online_->setEnabled(!busy_);
    openProof_->setEnabled(!busy_);
    // Enabled even without a proof, because the button sits in verifiedBox_, which stays hidden
    // until verified_ holds one.
    checkPackage_->setEnabled(!busy_);
    progress_->setVisible(busy_);
    // The links depend on the content of the result, not on where it came from: without a text in
    // downloadUrl both addresses stay hidden, even if manifestUrl is set.
    const bool online = verified_ && jsonAt(*verified_, "downloadUrl").is_string();
    onlineLinks_->setVisible(online);
    if (online) {
        downloadUrl_->setText(QStringLiteral("Programmpaket: ") + text(jsonAt(*verified_, "downloadUrl")));
        manifestUrl_->setText(QStringLiteral("Update-Nachweis: ") + text(jsonAt(*verified_, "manifestUrl")));
    }
    verifiedBox_->setVisible(verified_.has_value());
    if (verified_) {
        const Json& v = *verified_;
        verifiedHint_->setText(QStringLiteral("Herausgebersignatur gültig · Version ") + text(jsonAt(v, "version")) +
                               QStringLiteral(" · ") + text(jsonAt(v, "platform")) + QStringLiteral(" / ") +
                               text(jsonAt(v, "architecture")));
        verifiedText_->setText(QStringLiteral("Datei: ") + text(jsonAt(v, "fileName")) + QStringLiteral("\nÄnderungen:\n") +
                               text(jsonAt(v, "notes")));
    }
    // Both boxes are emptied before being filled; otherwise each refresh would add another copy of
    // the same hint.
    clearLayoutNow(statusBox_);
    if (!status_.isEmpty()) statusBox_->addWidget(buildHintBox(status_));
    clearLayoutNow(packageBox_);
    if (!package_.isEmpty()) {
        packageBox_->addWidget(buildHintBox(
            QStringLiteral("Prüfung abgeschlossen: ") + package_ +
            QStringLiteral("\nVantero vollständig schließen und das geprüfte Paket nach der Anbieteranleitung "
                           "installieren. Den gesamten Programmordner verwenden. Die Kundendaten liegen getrennt im "
                           "Anwendungsdatenverzeichnis. Diese Funktion lädt oder startet keine Installationsdatei "
                           "automatisch.")));
    }
}

void ProgramUpdateScreen::runUpdateAction(const std::function<void()>& action) {
    runBusyPageAction(this, busy_, [this]() { refresh(); }, action);
}

// Without a picked text the earlier result stays. Once there is one, all old results are dropped
// and redrawn before the check, so if verification throws, verified_ stays empty and no earlier
// proof or package appears to belong to the new file.
void ProgramUpdateScreen::openProofAction() {
    const auto proof = pickTextFile(this, {QStringLiteral("vtupdate"), QStringLiteral("json")}, 262144);
    if (!proof) return;
    verified_.reset();
    status_.clear();
    package_.clear();
    refresh();
    verified_ = verifyProgramUpdateProof(*proof, true);
}

// Status and package are cleared only after a file is chosen, and set again only after
// confirmProgramPackage() has returned. An exception in between therefore leaves no package marked
// as checked, while verified_ is kept so that another file can be tried against the same proof.
void ProgramUpdateScreen::checkPackageAction() {
    if (!verified_) return;
    const auto file = fileDialogs().openFile(this, QString(), {});
    if (!file) return;
    status_.clear();
    package_.clear();
    const std::filesystem::path path(file->toStdString());
    const ProjectStore* store = model_.store();
    // Has to come before the call below, which dereferences the store for the backup.
    if (!store) throw FormatError(kNoStoreForBackup);
    // The package first; only a passed package saves and backs up.
    const BackupOutcome outcome = confirmProgramPackage(*verified_, path, builtInProgramUpdateContext(),
                                                        [this]() { model_.saveProjectNow(); }, *store,
                                                        model_.resolveBackupFolder());
    package_ = *file;
    status_ = QString::fromStdString(packageCheckedStatus(outcome.file));
}

// The early return keeps a second look-up from starting while any step holds busy_. The worker
// touches no member of the screen; it only carries the QPointer along to the main thread.
void ProgramUpdateScreen::onlineCheckAction() {
    if (busy_) return;
    busy_ = true;
    refresh();
    QPointer<ProgramUpdateScreen> self(this);
    // The look-up waits on the network: off the main thread, its answer
    // posted back and dropped when the screen is gone.
    std::thread([self]() {
        Json result;
        std::exception_ptr error;
        try {
            HttpClient http;
            result = checkOnlineForUpdate(http, builtInProgramUpdateContext());
        } catch (...) {
            // An exception leaving a std::thread function would end the program, so it is kept
            // here and shown later on the main thread.
            error = std::current_exception();
        }
        // The application object outlives the screen; the screen is checked
        // on the main thread only.
        QMetaObject::invokeMethod(
            qApp,
            [self, result = std::move(result), error]() {
                // Must precede every member access, as the screen may have been destroyed while
                // the request ran.
                if (!self) return;
                self->busy_ = false;
                // A failed look-up changes none of the three result fields, so an earlier proof
                // stays usable. A successful one replaces the proof and clears package_, which was
                // checked against the previous one.
                if (error) {
                    showErrorSnackBar(self.data(), error);
                } else {
                    self->verified_ = result;
                    self->package_.clear();
                    self->status_ = QString::fromStdString(onlineCheckStatus(result));
                }
                self->refresh();
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace vantero
