// The hand-over screen's actions that wait: the exports through their
// host, the attachment assignment and the CSV profile dialog.
#include <QPointer>

#include "catalog/datasheet_preparation.hpp"
#include "document/clock.hpp"
#include "document/planning_check.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handoff_store.hpp"
#include "exports/handover_export.hpp"
#include "exports/handover_package.hpp"
#include "exports/project_attachments.hpp"
#include "exports/report_export.hpp"
#include "exports/ui/csv_profile_dialog.hpp"
#include "exports/ui/handover_dialogs.hpp"
#include "exports/ui/handover_screen.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/qt_main_thread.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/electrical_revalidation.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {

namespace {

// Lets saveHandoffSection read and replace the project through the workspace model. It holds only
// a reference, which suffices because storeHandoffSection keeps it on the stack for a single call.
class ModelSectionHost final : public HandoffSectionHost {
public:
    explicit ModelSectionHost(WorkspaceModel& model) : model_(model) {}
    const Json& currentProject() const override { return model_.project(); }
    std::string currentProjectId() const override { return model_.projectId(); }
    void replaceCurrentProject(const Json& project, const std::string& id) override {
        model_.replaceCurrentProject(project, id);
    }

private:
    WorkspaceModel& model_;
};

// Connects an export run to the screen and the model. The run shares ownership of this object, so
// it can outlive the screen: the screen is held by a guarded pointer that turns null, while the
// model is a plain reference and has to live as long as the host.
class ScreenExportHost final : public HandoverExportHost {
public:
    ScreenExportHost(HandoverScreen* screen, WorkspaceModel& model) : screen_(screen), model_(model) {
        WorkspaceController* controller = model.workspaceController();
        // The controller's dispatcher is preferred; without a controller a new one is made for the
        // screen. The explicit shared_ptr conversion gives both branches of the conditional the
        // same type.
        dispatcher_ = controller ? controller->dispatcher()
                                 : std::shared_ptr<MainThreadDispatcher>(std::make_shared<QtMainThreadDispatcher>(screen));
    }
    bool screenShown() const override { return !screen_.isNull(); }
    void setBusy(bool busy) override {
        if (screen_) screen_->setBusy(busy);
    }
    void prepareDatasheets(Done done) override {
        WorkspaceController* controller = model_.workspaceController();
        // With no controller there is nothing to prepare, so the callback is invoked at once and
        // the export can go on instead of waiting.
        if (!controller) return done(nullptr);
        prepareProductDatasheets(*controller, std::move(done));
    }
    void saveProjectNow() override { model_.saveProjectNow(); }
    // The free function needs its namespace in front, because inside the class this member of the
    // same name hides it.
    void revalidateElectricalSelection() override {
        if (WorkspaceController* controller = model_.workspaceController())
            vantero::revalidateElectricalSelection(*controller);
    }
    const Json& project() const override { return model_.project(); }
    std::string projectId() const override { return model_.projectId(); }
    const Json& catalog() const override { return model_.catalog(); }
    Json companyProfile() const override { return model_.currentCompanyProfile(); }
    Json latestRevisionInfo() const override {
        const ProjectStore* store = model_.store();
        // Without a store the result is a null Json, not an error.
        return store ? vantero::latestRevisionInfo(*store, model_.projectId()) : Json();
    }
    Json planningCheck(const Json& project, const Json& catalog) const override {
        // Project and catalog are the ones the caller passes in, whereas reference data and the
        // result flag come from the model at the time of the call.
        return buildPlanningCheck(project, model_.referenceData(), catalog, model_.hasResult());
    }
    std::int64_t editRevision() const override { return model_.editRevision(); }
    std::int64_t storeGeneration() const override {
        const WorkspaceController* controller = model_.workspaceController();
        // Stays at 0 as long as there is no controller, so comparing two readings then shows no
        // change.
        return controller ? controller->companyRevision() : 0;
    }
    ExportFonts fonts() const override {
        auto [regular, bold] = loadReportFontFiles();
        return ExportFonts{std::move(regular), std::move(bold)};
    }
    bool saveBytes(const std::string& name, const std::string& bytes, const std::string& mime) override {
        // If the screen has been destroyed, the dialog gets a null parent.
        return saveBytesWithDialog(screen_, QString::fromStdString(name), bytes, QString::fromStdString(mime));
    }
    void replaceCurrentProject(const Json& project, const std::string& id) override {
        model_.replaceCurrentProject(project, id);
    }
    std::shared_ptr<MainThreadDispatcher> dispatcher() const override { return dispatcher_; }

private:
    QPointer<HandoverScreen> screen_;
    WorkspaceModel& model_;
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
};

// The picked file as a new record, or nothing when the dialog was cancelled.
std::optional<Json> pickProjectAttachmentFile(QWidget* parent) {
    QStringList extensions;
    for (const char* extension : kAttachmentExtensions) extensions << QString::fromUtf8(extension);
    const std::optional<QString> path =
        fileDialogs().openFile(parent, QString::fromUtf8(kAttachmentTypeLabel), extensions);
    if (!path) return std::nullopt;
    return readPickedAttachmentFile(path->toStdString());
}

}  // namespace

// The section is saved first, since refresh reads the project back from the model.
void HandoverScreen::storeHandoffSection(const Json& section) {
    ModelSectionHost host(model_);
    saveHandoffSection(host, section);
    refresh();
}

// The host is created as a shared pointer because the export may continue after this function
// returns. The completion callback refreshes only if the screen still exists.
void HandoverScreen::runExport(const std::string& exportId) {
    runWorkspaceAction(this, [this, exportId] {
        const QPointer<HandoverScreen> self(this);
        runHandoverExport(std::make_shared<ScreenExportHost>(this, model_), exportId,
                          exportActionDone(this, openSection_, [self] {
                              if (self) self->refresh();
                          }));
    });
}

// Runs in three steps: pick a file, complete the record in the dialog, append it to the section.
// Leaving either dialog without a result ends the action before anything is stored.
void HandoverScreen::assignProjectAttachment() {
    const QPointer<HandoverScreen> self(this);
    runWorkspaceAction(this, [self] {
        std::optional<Json> record = pickProjectAttachmentFile(self);
        // The screen may be destroyed while a dialog is open, so self is tested after each one
        // before it is used again.
        if (!record || !self) return;
        (*record)["id"] = newShortId();
        (*record)["category"] = "other";
        (*record)["notes"] = "";
        const std::optional<Json> assigned = openAttachmentAssignmentDialog(*self, *record);
        if (!assigned || !self) return;
        // Read only after both dialogs have closed, so attachments added in the meantime are kept.
        // What gets appended is the record the dialog returned, not the one passed to it.
        Json section = readHandoffSection(self->model().project());
        section["attachments"].push_back(*assigned);
        self->storeHandoffSection(section);
    });
}

void HandoverScreen::configureCsvProfile() {
    const QPointer<HandoverScreen> self(this);
    runWorkspaceAction(this, [self] {
        // This first reading only supplies the dialog with the current profile; it is not written
        // back.
        const Json section = readHandoffSection(self->model().project());
        const std::optional<Json> profile = openCsvProfileDialog(self, jsonAt(section, "csv"));
        if (!profile || !self) return;
        // Read again: the project may have changed while the dialog was open.
        Json current = readHandoffSection(self->model().project());
        // Only the "csv" entry is replaced. If an attachment was added while the dialog was open,
        // it is in current but not in section, and so survives the save.
        current["csv"] = *profile;
        self->storeHandoffSection(current);
    });
}

}  // namespace vantero
