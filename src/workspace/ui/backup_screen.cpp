/*
 * Shows the page for database backups and stored project versions, and starts the backup and
 * restore actions behind its buttons. The constructor builds the fixed widgets once; refresh()
 * then fills them from the store's settings, the model's backup state, the backup folder and the
 * version history. Most buttons go through runBusyAction, whose busy_ flag refresh() reads to
 * disable controls and show the progress bar. Results are kept in message_ and become visible with
 * the next refresh. Dialogs and model callbacks can outlive the page, so code that continues after
 * them checks a QPointer first.
 */
#include "workspace/ui/backup_screen.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/format_error.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/german_time.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/project_store.hpp"
#include "workspace/stored_projects.hpp"

namespace vantero {
namespace {

// Accepts numbers as well as strings because version ids arrive as JSON numbers: 17 becomes "17",
// which serves both as title text and as row key. Other kinds, null included, give an empty text.
QString text(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number()) return QString::fromStdString(numberText(value));
    return {};
}

QString count(const Json& value) { return QString::fromStdString(figureText(value, Figure::Count)); }

QLabel* selectable(const QString& content) {
    auto* label = new QLabel(content);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The object names rowTitle and rowSubtitle are the link to updateListRow, which finds the labels
// by them; renaming one here would silently stop its updates. The action is optional and becomes a
// child of the row, so it is destroyed with the row.
QWidget* listRow(const QString& title, const QString& subtitle, QWidget* action) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("listRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout();
    auto* t = new QLabel(title, row);
    t->setObjectName(QStringLiteral("rowTitle"));
    auto* s = new QLabel(subtitle, row);
    s->setObjectName(QStringLiteral("rowSubtitle"));
    s->setStyleSheet(QStringLiteral("color: #5b6270;"));
    texts->addWidget(t);
    texts->addWidget(s);
    layout->addLayout(texts, 1);
    if (action) {
        action->setParent(row);
        layout->addWidget(action);
    }
    return row;
}

// Changes a row in place instead of rebuilding it. Buttons are searched through the whole row, so
// whatever button listRow was given is switched along with the texts.
void updateListRow(QWidget* row, const QString& title, const QString& subtitle, bool enabled) {
    if (auto* t = row->findChild<QLabel*>(QStringLiteral("rowTitle"))) t->setText(title);
    if (auto* s = row->findChild<QLabel*>(QStringLiteral("rowSubtitle"))) s->setText(subtitle);
    for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) button->setEnabled(enabled);
}

// For example "Unbenanntes Projekt · Stand 17"; the number is the version's id in the whole
// history table, not a count within the project.
QString versionTitle(const Json& version) {
    return text(jsonAt(version, "name")) + QStringLiteral(" · Stand ") + text(jsonAt(version, "id"));
}

QString versionSubtitle(const Json& version) {
    return formatGermanDateTime(text(jsonAt(version, "created")).toStdString()) + QStringLiteral(" · ") +
           text(jsonAt(version, "reason"));
}

}  // namespace

// Saves first so that the backup contains the edits still open in the project. If saving throws,
// no backup is made and the error goes to the caller.
std::filesystem::path backupNowAction(WorkspaceModel& model) {
    model.saveProjectNow();
    return model.createManualBackup("manuell");
}

QString backupFileSubtitle(const std::filesystem::path& file) {
    const QFileInfo info(QString::fromStdString(file.string()));
    const QString when = formatGermanDateTime(info.lastModified());
    // The size is clamped before it becomes unsigned, since -1 would otherwise read as
    // 18446744073709551615 bytes. A file that has vanished since it was listed counts as 0 bytes.
    return when + QStringLiteral(" · ") +
           QString::fromStdString(fileSizeText(static_cast<std::uint64_t>(std::max<qint64>(info.size(), 0))));
}

// Blocks in a nested event loop until the user decides. Just the restore button accepts;
// cancelling, Escape or closing the window returns false. The counts come from the verified
// backup, not from the open database, so the user sees what the file would bring in.
bool buildRestoreConfirmDialog(QWidget* parent, const std::filesystem::path& file, const Json& verified,
                               const QString& companyName) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("restoreConfirmDialog"));
    dialog.setWindowTitle(QStringLiteral("Sicherung wiederherstellen"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QStringLiteral("Sicherung wiederherstellen"), &dialog);
    title->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(count(jsonAt(verified, "projects")) + QStringLiteral(" Projekte · ") +
                                     count(jsonAt(verified, "products")) + QStringLiteral(" Produkte · ") +
                                     count(jsonAt(verified, "versions")) + QStringLiteral(" Projektstände"),
                                 &dialog));
    layout->addWidget(selectable(QString::fromStdString(file.string())));
    layout->addWidget(buildHintBox(
        QStringLiteral("Die Datenbank gehört zu ") + companyName +
        QStringLiteral(". Projekte, Preise und Firmeneinstellungen werden durch diesen Stand ersetzt. Vorher wird der "
                       "aktuelle Stand zusätzlich gesichert. Neuere signierte technische Updates und Sperren werden "
                       "anschließend wieder angewendet.")));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    cancel->setFlat(true);
    auto* restore = new QPushButton(QStringLiteral("Diesen Stand wiederherstellen"), &dialog);
    setAcceptingButton(restore);
    restore->setProperty("primary", true);
    buttons->addWidget(cancel);
    buttons->addWidget(restore);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(restore, &QPushButton::clicked, &dialog, &QDialog::accept);
    fitDialogToText(dialog, 600);
    return dialog.exec() == QDialog::Accepted;
}

BackupScreen::BackupScreen(WorkspaceModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("backupScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 18, 24, 24);
    column->setSpacing(12);
    scroll->setWidget(content);

    autoBackup_ = new QCheckBox(QStringLiteral("Täglich nach dem Speichern automatisch sichern"));
    autoBackup_->setObjectName(QStringLiteral("autoBackupSwitch"));
    auto* autoNote = new QLabel(QStringLiteral("Läuft während der Nutzung. Die letzten 30 Sicherungen werden "
                                               "aufbewahrt; vor Updates und Wiederherstellungen entstehen zusätzliche "
                                               "Sicherungen."));
    autoNote->setWordWrap(true);
    autoNote->setStyleSheet(QStringLiteral("color: #5b6270;"));
    folder_ = selectable(QString());
    folder_->setObjectName(QStringLiteral("backupFolder"));
    auto* buttons = new QWidget();
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    backupNow_ = new QPushButton(QStringLiteral("Jetzt sichern"), buttons);
    backupNow_->setObjectName(QStringLiteral("backupNow"));
    backupNow_->setProperty("primary", true);
    backupNow_->setIcon(appIcon(AppIcon::Save, Qt::white));
    chooseFolder_ = new QPushButton(QStringLiteral("Sicherungsordner wählen"), buttons);
    chooseFolder_->setObjectName(QStringLiteral("chooseBackupFolder"));
    openFile_ = new QPushButton(QStringLiteral("Sicherungsdatei öffnen"), buttons);
    openFile_->setObjectName(QStringLiteral("openBackupFile"));
    buttonRow->addWidget(backupNow_);
    buttonRow->addWidget(chooseFolder_);
    buttonRow->addWidget(openFile_);
    buttonRow->addStretch(1);
    // The hints get a container of their own, so refresh() can empty backupHints_ without touching
    // the fixed widgets of the card. The message box and the two row lists below are separated in
    // the same way.
    auto* hints = new QWidget();
    backupHints_ = new QVBoxLayout(hints);
    backupHints_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildSectionCard(
        QStringLiteral("Automatische Datensicherung"),
        {autoBackup_, autoNote, folder_, buttons,
         buildHintBox(QStringLiteral("Eine Sicherung auf demselben Laufwerk schützt vor versehentlichen Änderungen. "
                                     "Für einen Laufwerksausfall einen getrennten Datenträger oder einen eigenen "
                                     "gesicherten Ordner verwenden.")),
         hints},
        content));
    progress_ = new QProgressBar(content);
    // Equal minimum and maximum make Qt show a moving busy indicator, as the length of an action
    // is unknown.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    column->addWidget(progress_);
    auto* messageHolder = new QWidget(content);
    messageBox_ = new QVBoxLayout(messageHolder);
    messageBox_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(messageHolder);
    auto* fileHolder = new QWidget();
    files_ = new QVBoxLayout(fileHolder);
    files_->setContentsMargins(0, 0, 0, 0);
    fileRows_ = std::make_unique<KeyedRows>(files_);
    column->addWidget(buildSectionCard(QStringLiteral("Vorhandene Sicherungen"), {fileHolder}, content));
    auto* versionHolder = new QWidget();
    versions_ = new QVBoxLayout(versionHolder);
    versions_->setContentsMargins(0, 0, 0, 0);
    versionRows_ = std::make_unique<KeyedRows>(versions_);
    auto* versionNote = new QLabel(QStringLiteral("Bis zu 50 Stände je Projekt. Angezeigt werden die letzten 200 Stände "
                                                  "aller Projekte, auch gelöschter Projekte. Wiederherstellen legt eine "
                                                  "separate Projektkopie an."));
    versionNote->setWordWrap(true);
    column->addWidget(
        buildSectionCard(QStringLiteral("Gespeicherte Projektstände"), {versionNote, versionHolder}, content));
    column->addStretch(1);

    // Uses clicked and not toggled: refresh() calls setChecked, which emits toggled but not
    // clicked, so showing the stored setting does not write it back. When writing fails, the box
    // has already changed, and refresh() returns it to the stored value.
    connect(autoBackup_, &QCheckBox::clicked, this, [this](bool on) {
        try {
            setAutoBackupEnabled(on);
        } catch (...) {
            showErrorSnackBar(this, std::current_exception());
            refresh();
        }
    });
    // The message is set after the backup has returned, so a failing save or backup cannot
    // announce success.
    connect(backupNow_, &QPushButton::clicked, this, [this]() {
        runBusyAction([this]() {
            const auto file = backupNowAction(model_);
            message_ = backupCreatedText(file);
        });
    });
    connect(chooseFolder_, &QPushButton::clicked, this, [this]() { runBusyAction([this]() { chooseBackupFolderAction(); }); });
    connect(openFile_, &QPushButton::clicked, this, [this]() { runBusyAction([this]() { openBackupFileAction(); }); });

    // Registered once the widgets and row lists exist, because refresh() uses them without null
    // checks. The QPointer turns a notification that arrives after the page is gone into a no-op.
    listener_ = model_.addListener([self = QPointer<BackupScreen>(this)]() {
        if (self) self->refresh();
    });
    refresh();
}

// Uses the model by reference, so the model has to outlive the page.
BackupScreen::~BackupScreen() { model_.removeListener(listener_); }

// Gives the button handlers one shared busy_ flag and refresh() as the way to show its state. A
// new action on this page should start here as well, or its controls stay enabled while it works.
void BackupScreen::runBusyAction(const std::function<void()>& action) {
    runBusyPageAction(this, busy_, [this]() { refresh(); }, action);
}

void BackupScreen::chooseBackupFolderAction() {
    // Cancelling the dialog leaves both settings and the message as they were. The store pointer
    // is fetched after the dialog has closed, so it is not held while the user can take any length
    // of time.
    const auto folder = fileDialogs().pickFolder(this, QStringLiteral("Sicherungsordner verwenden"));
    if (!folder) return;
    const ProjectStore* store = model_.store();
    if (!store) throw FormatError("Keine Datenbank geöffnet.");
    writeSetting(*store, "backupDirectory", folder->toStdString());
    // The next save then backs up into the new folder the same day.
    deleteSetting(*store, "lastAutoBackup");
    message_ = QStringLiteral("Sicherungsordner geändert.");
}

// A file from any folder takes the same route as a listed backup, including the check and the
// confirmation in restoreFromFile.
void BackupScreen::openBackupFileAction() {
    const auto file = fileDialogs().openFile(this, QStringLiteral("Vantero-Datenbank"), {QStringLiteral("sqlite")});
    if (!file) return;
    restoreFromFile(std::filesystem::path(file->toStdString()));
}

// Hands the model two callbacks: the first asks for consent once the file has been verified, the
// second receives the outcome. Both capture the page through a QPointer and the rest by value, so
// they remain usable after this function has returned or the page has closed.
void BackupScreen::restoreFromFile(const std::filesystem::path& file) {
    QPointer<BackupScreen> self(this);
    const QString company = QString::fromStdString(model_.companyName());
    model_.verifyAndRestoreBackup(
        file,
        [self, file, company](const Json& verified) {
            // A closed page cannot ask the user, so it answers no and the restore is declined.
            if (!self) return false;
            return buildRestoreConfirmDialog(self.data(), file, verified, company);
        },
        [self](std::exception_ptr error) {
            if (!self) return;
            // An empty exception pointer means there is no error to show, and the model's status
            // text then becomes the page message. The refresh follows in both cases, after
            // message_ has been set.
            if (error) {
                showErrorSnackBar(self.data(), error);
            } else {
                self->message_ = QString::fromStdString(self->model_.status());
            }
            self->refresh();
        });
}

void BackupScreen::confirmHistoryRestore(const Json& version) {
    const QString question = QStringLiteral("Projektstand ") + text(jsonAt(version, "id")) + QStringLiteral(" von ") +
                             formatGermanDateTime(text(jsonAt(version, "created")).toStdString()) +
                             QStringLiteral(" als neues Projekt wiederherstellen? Das aktuelle Projekt bleibt erhalten.");
    QPointer<BackupScreen> self(this);
    // The question runs its own event loop, during which the page can be destroyed. The check of
    // self therefore comes before model_ is touched, as model_ is a member of the page.
    if (!confirmAction(this, question) || !self) return;
    model_.restoreHistoryAsNewProject(static_cast<std::int64_t>(readNumber(jsonAt(version, "id"))));
    // Checked again because the restore may lead to the page being replaced; message_ would then
    // belong to a destroyed object.
    if (self) message_ = QString::fromStdString(model_.status());
}

// Throws when no store is open; the click handler catches that and resets the box.
void BackupScreen::setAutoBackupEnabled(bool on) {
    const ProjectStore* store = model_.store();
    if (!store) throw FormatError("Keine Datenbank geöffnet.");
    writeSetting(*store, "autoBackup", on ? "true" : "false");
    refresh();
}

// Can run at any time, also in the middle of an action, because the constructor, the model's
// listener and the action handlers all call it. It must therefore cope with a missing store, an
// unreadable folder and rows that already exist, and a failure in one part must not keep the rest
// from being shown.
void BackupScreen::refresh() {
    const ProjectStore* store = model_.store();
    const auto autoSetting = store ? readSetting(*store, "autoBackup") : std::nullopt;
    // Automatic backup counts as on unless the setting is exactly "false": a new database without
    // the setting, or no open store, shows the box ticked.
    autoBackup_->setChecked(!(autoSetting && *autoSetting == "false"));
    std::filesystem::path folder;
    // A folder that cannot be resolved leaves the path empty. The listing below is then skipped
    // and the page shows its line for no backups.
    try {
        folder = model_.resolveBackupFolder();
    } catch (...) {
    }
    folder_->setText(QStringLiteral("Sicherungsordner: ") + QString::fromStdString(folder.string()));
    for (QWidget* w : {static_cast<QWidget*>(autoBackup_), static_cast<QWidget*>(backupNow_),
                       static_cast<QWidget*>(chooseFolder_), static_cast<QWidget*>(openFile_)}) {
        w->setEnabled(!busy_);
    }
    clearLayoutNow(backupHints_);
    const QString backupError = QString::fromStdString(model_.backupError());
    const QString backupStatus = QString::fromStdString(model_.backupStatus());
    if (!backupError.isEmpty()) backupHints_->addWidget(buildHintBox(backupError));
    // An old status is hidden behind an error, so a failed backup does not appear next to an
    // earlier success. While a backup is running, the status is shown in addition to the error.
    if (model_.backupRunning() || (!backupStatus.isEmpty() && backupError.isEmpty())) {
        backupHints_->addWidget(buildHintBox(backupStatus));
    }
    progress_->setVisible(busy_);
    clearLayoutNow(messageBox_);
    if (!message_.isEmpty()) {
        auto* hint = buildHintBox(message_);
        hint->setObjectName(QStringLiteral("backupMessage"));
        messageBox_->addWidget(hint);
    }

    std::vector<std::filesystem::path> files;
    if (!folder.empty()) {
        // A folder that cannot be read, such as one on a removed drive, is shown like an empty
        // one.
        try {
            files = model_.listBackupFiles(folder);
        } catch (...) {
        }
    }
    // The rows are kept by file and by version id: a refresh while an
    // action waits updates them instead of adding a second set.
    // The empty key stands for the line "Noch keine Sicherung …".
    QStringList fileKeys;
    for (const auto& file : files) fileKeys << QString::fromStdString(file.string());
    if (fileKeys.isEmpty()) fileKeys << QString();
    // The first callback builds the row for a new key and leaves the subtitle blank; date, size
    // and the enabled state come from the second, which also serves rows that already exist.
    fileRows_->show(
        fileKeys,
        [this](const QString& key) -> QWidget* {
            if (key.isEmpty()) {
                auto* none = new QLabel(QStringLiteral("Noch keine Sicherung in diesem Ordner."));
                none->setObjectName(QStringLiteral("noBackups"));
                return none;
            }
            const std::filesystem::path file(key.toStdString());
            auto* restore = new QPushButton(buttonText(QStringLiteral("Prüfen & wiederherstellen")));
            restore->setObjectName(QStringLiteral("restoreBackup"));
            // Path and page pointer are captured by value, since the click comes long after this
            // refresh has ended and its local variables are gone.
            connect(restore, &QPushButton::clicked, this,
                    [this, file]() { runBusyAction([this, file]() { restoreFromFile(file); }); });
            return listRow(QString::fromStdString(file.filename().string()), QString(), restore);
        },
        [this](QWidget* row, const QString& key) {
            // The placeholder is a bare label without title, subtitle or button, so there is
            // nothing to update.
            if (key.isEmpty()) return;
            const std::filesystem::path file(key.toStdString());
            updateListRow(row, QString::fromStdString(file.filename().string()), backupFileSubtitle(file), !busy_);
        });

    Json history = Json::array();
    // Without a store, or when the query fails, the history stays an empty array and no version
    // rows are requested.
    if (store) {
        try {
            history = queryProjectHistory(*store);
        } catch (...) {
        }
    }
    QStringList versionKeys;
    // Finds a version by the same text key that identifies its row. Both callbacks below hold this
    // map by reference, so they may be used during the show call but not kept beyond this
    // function.
    QHash<QString, Json> versionsById;
    for (const Json& version : history) {
        const QString key = text(jsonAt(version, "id"));
        versionKeys << key;
        versionsById.insert(key, version);
    }
    versionRows_->show(
        versionKeys,
        [this, &versionsById](const QString& key) -> QWidget* {
            // A copy rather than a reference, because the click handler below keeps the version
            // for as long as the button lives, while the map ends with this refresh.
            const Json version = versionsById.value(key);
            auto* restore = new QToolButton();
            restore->setObjectName(QStringLiteral("restoreVersion"));
            restore->setIcon(appIcon(AppIcon::Restore));
            restore->setToolTip(QStringLiteral("Projektstand als Kopie wiederherstellen"));
            restore->setAutoRaise(true);
            connect(restore, &QToolButton::clicked, this,
                    [this, version]() { runBusyAction([this, version]() { confirmHistoryRestore(version); }); });
            return listRow(QString(), QString(), restore);
        },
        [this, &versionsById](QWidget* row, const QString& key) {
            const Json& version = versionsById[key];
            updateListRow(row, versionTitle(version), versionSubtitle(version), !busy_);
        });
}

// Names the file without its folder, which the page already shows in the folder line.
QString backupCreatedText(const std::filesystem::path& file) {
    return QStringLiteral("Sicherung erstellt: ") + QString::fromStdString(file.filename().string());
}

}  // namespace vantero
