/*
 * Shows the project's mounting exchange record and starts its export and its return. The widget
 * keeps no copy of the record: refresh() reads the workspace model anew on construction, on a
 * model notification, after the review box is toggled and when the busy state changes. Button
 * clicks and box toggles go through runWorkspaceAction. The return works through a shared
 * ReturnHost, which holds the block by a guarded pointer but the model by plain reference, so it
 * may outlive the widget but not the model.
 */
#include "exports/ui/mounting_exchange_block.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "document/mounting_status.hpp"
#include "exports/mounting_return.hpp"
#include "handover/mounting_exchange.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/background_job.hpp"
#include "workspace/backups.hpp"
#include "workspace/export_file_name.hpp"
#include "workspace/project_store.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

constexpr const char* kHint =
    "Neutrales Vantero-Format mit realen Flächen, Modulpositionen und Quellen. Ein direkter Import in K2 Base "
    "oder Schletter Configurator ist noch nicht freigegeben. Statik-/Plan-PDFs zuerst unter Weitere Unterlagen "
    "zuordnen; die Rückgabe verweist auf deren Kennung und Prüfsumme.";

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A missing value or one of another type reads as empty text, so an incomplete record still gives
// lines to show.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The evidence kinds as a user reads them.
std::string documentKindLabel(const Json& kind) {
    // Whatever matches none of the three keys gets the general label, so a document is still
    // listed when its kind is unknown.
    if (textIs(kind, "statics")) return "Statik";
    if (textIs(kind, "layout")) return "Belegungsplan";
    if (textIs(kind, "parts")) return "Stückliste";
    return "Sonstiger Nachweis";
}

}  // namespace

// The return's door to the screen and the workspace; the screen may close
// during any wait, so every use goes through the guarded pointer.
class MountingExchangeBlock::ReturnHost final : public MountingReturnHost {
public:
    ReturnHost(QPointer<MountingExchangeBlock> block, WorkspaceModel& model) : block_(std::move(block)), model_(model) {}

    bool shown() const override { return !block_.isNull(); }
    const Json& currentProject() const override { return model_.project(); }
    std::string currentProjectId() const override { return model_.projectId(); }
    std::int64_t editRevision() const override { return model_.editRevision(); }
    std::optional<std::string> pickReturnFile() override {
        return pickTextFile(block_, {QStringLiteral("json")}, 8388608, QString::fromUtf8(kMountingReturnTypeLabel));
    }
    bool confirm(const std::string& question) override { return confirmAction(block_, qt(question)); }
    void setBusy(bool busy) override {
        if (block_) block_->setBusy(busy);
    }
    // Reports the outcome through done: nullptr for success, the exception for a failure. Without
    // a controller or store the backup runs right here and done is called before this returns;
    // otherwise a background job copies the store file and done is called from the job's
    // callbacks.
    void createBackup(const std::string& reason, Done done) override {
        WorkspaceController* controller = model_.workspaceController();
        const ProjectStore* store = model_.store();
        if (controller == nullptr || store == nullptr) {
            // Without a controller there is no worker to hand the file to.
            try {
                model_.createManualBackup(reason);
            } catch (...) {
                return done(std::current_exception());
            }
            // Outside the try block, so that an exception thrown by done itself is not taken for a
            // failed backup and reported a second time.
            return done(nullptr);
        }
        // Folder and store path are read here and captured by value, so the task does not touch
        // the model while it runs as a job.
        const std::filesystem::path folder = model_.resolveBackupFolder();
        const std::string storeFile = store->path();
        JobTask task = [storeFile, folder, reason](const Json&, const JobProgress&, const CancellationToken&) {
            return std::any(backupStoreFile(storeFile, folder, reason));
        };
        runBackgroundJob(
            job_, controller->dispatcher(), std::move(task), Json::object(), {},
            [done](std::any) { done(nullptr); }, [done](std::exception_ptr error) { done(error); });
    }
    void replaceCurrentProject(const Json& project, const std::string& id) override {
        model_.replaceCurrentProject(project, id);
    }

private:
    QPointer<MountingExchangeBlock> block_;
    WorkspaceModel& model_;
    BackgroundJob job_;
};

MountingExchangeBlock::MountingExchangeBlock(WorkspaceModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildHintBox(QString::fromUtf8(kHint), this));

    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(row, 8);
    export_ = new QPushButton(appIcon(AppIcon::CloudDownload), QStringLiteral("Montageplanung exportieren"), row);
    return_ = new QPushButton(appIcon(AppIcon::CloudUpload), QStringLiteral("Rückgabe prüfen und übernehmen"), row);
    flow->addWidget(export_);
    flow->addWidget(return_);
    column->addWidget(row);
    busyLine_ = new QLabel(QStringLiteral("Sicherung vor der Rücknahme läuft …"), this);
    busyLine_->setVisible(false);
    column->addWidget(busyLine_);

    details_ = new QWidget(this);
    auto* lines = new QVBoxLayout(details_);
    lines->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(details_);
    source_ = new QLabel(details_);
    documents_ = new QLabel(details_);
    for (QLabel* label : {status_, source_, documents_}) {
        // Provider, source and file names come from outside: plain text only.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        lines->addWidget(label);
    }
    status_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    review_ = new QCheckBox(QStringLiteral("Montagebelegung, Stückliste und erforderliche Nachweise fachlich geprüft"),
                            details_);
    setJumpPath(review_, QStringLiteral("mountingExchange.reviewed"));
    lines->addWidget(review_);
    column->addWidget(details_);

    // The lambdas hold a guarded pointer, because an action may open a dialog or replace the
    // project, and the block can be gone when it comes back.
    const QPointer<MountingExchangeBlock> self(this);
    connect(export_, &QPushButton::clicked, this, [self] {
        if (self) runWorkspaceAction(self, [self] { self->exportMountingExchange(); });
    });
    connect(return_, &QPushButton::clicked, this, [self] {
        if (self) runWorkspaceAction(self, [self] { self->applyMountingReturn(); });
    });
    connect(review_, &QCheckBox::toggled, this, [self](bool on) {
        if (!self) return;
        runWorkspaceAction(self, [self, on] { self->model_.setProjectField("mountingExchange.reviewed", on); });
        // If the write left the project as it was, this puts the box back to the stored value. The
        // pointer is checked again because the action ran in between.
        if (self) self->refresh();
    });
    listener_ = model_.addListener([self] {
        if (self) self->refresh();
    });
    // The first fill: until here the labels have no text and the details are not yet hidden for a
    // project without a record.
    refresh();
}

// The model lives longer than the block and would keep the listener, so it is taken out here.
// model_ must still exist at this point.
MountingExchangeBlock::~MountingExchangeBlock() { model_.removeListener(listener_); }

void MountingExchangeBlock::refresh() {
    const Json& project = model_.project();
    const Json& exchange = jsonAt(project, "mountingExchange");
    details_->setVisible(exchange.is_object());
    // Button and busy line are set before the early return below, so they follow busy_ even when
    // the project has no exchange record.
    return_->setEnabled(!busy_);
    busyLine_->setVisible(busy_);
    if (!exchange.is_object()) return;
    // Decides both the wording of the status line and whether the review box can be ticked. With
    // the provider "ABC" the line reads "ABC · Planstand zugeordnet" while this holds, and the
    // hint to check the evidence again once it does not.
    const bool current = isMountingExchangeCurrent(project);
    const std::string provider = textOf(jsonAt(exchange, "provider"));
    const QString status =
        qt(provider + (current ? " · Planstand zugeordnet" : " · Plan geändert · Nachweise erneut prüfen"));
    // Each label is set only when its text differs, so a notification about some other part of the
    // project leaves it alone.
    if (status_->text() != status) status_->setText(status);
    const QString source = qt("Quelle: " + textOf(jsonAt(exchange, "source")));
    if (source_->text() != source) source_->setText(source);
    QStringList documentLines;
    const Json& documents = jsonAt(exchange, "documents");
    if (documents.is_array()) {
        for (const Json& document : documents) {
            // One line for each document: the kind "parts" with the name "a.pdf" gives
            // "Stückliste: a.pdf".
            documentLines << qt(documentKindLabel(jsonAt(document, "kind")) + ": " + textOf(jsonAt(document, "name")));
        }
    }
    const QString documentText = documentLines.join(QLatin1Char('\n'));
    if (documents_->text() != documentText) documents_->setText(documentText);
    documents_->setVisible(!documentLines.isEmpty());
    // Without the blocker setChecked() would emit toggled, whose handler writes the value back
    // into the project and calls refresh() again. It holds until the end of the function.
    const QSignalBlocker quiet(review_);
    // Once the exchange is no longer current, the box shows unticked and locked, while the stored
    // value is left as it is. Only a stored boolean true counts as reviewed.
    review_->setChecked(current && jsonAt(exchange, "reviewed") == Json(true));
    review_->setEnabled(current);
}

void MountingExchangeBlock::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

void MountingExchangeBlock::exportMountingExchange() {
    const Json& project = model_.project();
    // The request is built in full before the save dialog opens; if building it throws, no dialog
    // appears.
    const Json request = writeMountingRequest(project);
    saveJsonWithDialog(this, qt(exportFileName(project, "Montageaustausch", "json")), request);
}

void MountingExchangeBlock::applyMountingReturn() {
    // busy_ is raised by the host through setBusy(), not here. The disabled button stops clicks,
    // and this check also covers direct calls of the public method.
    if (busy_) return;
    auto host = std::make_shared<ReturnHost>(QPointer<MountingExchangeBlock>(this), model_);
    // The qualified name picks the free function; unqualified, it would find this method. The host
    // goes in as a shared pointer, so the flow can keep it after this call has returned.
    vantero::applyMountingReturn(host, workspaceActionDone(this));
}

}  // namespace vantero
