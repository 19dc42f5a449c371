/*
 * Adapts the workspace controller to the interface the screens use. The model keeps no project
 * data of its own: reads are answered from the controller or the backups at the moment of the
 * call, and edits are handed on to the controller. The two owned objects depend on each other,
 * since the backups work on the controller, so their order of construction and destruction
 * matters. Longer operations report their end through a Done callback.
 */
#pragma once
// The program's workspace behind the screens: every call goes to the
// WorkspaceController, the automatic backups and the backup services.
#include <memory>

#include "shell/workspace_model.hpp"
#include "workspace/workspace_backups.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

// Owns the controller for its whole lifetime, so references and pointers handed out by the getters
// must not outlive this object.
class ControllerModel final : public WorkspaceModel {
public:
    explicit ControllerModel(std::unique_ptr<WorkspaceController> controller);
    ~ControllerModel() override;
    WorkspaceController& controller() { return *controller_; }

    const Json& project() override { return controller_->project(); }
    std::string projectId() const override { return controller_->projectId(); }
    const Json& referenceData() const override { return controller_->referenceData(); }
    const Json& catalog() const override { return controller_->catalog(); }
    bool hasResult() const override { return controller_->lastResult.has_value(); }
    // Points at the value inside the controller's optional, null while there is none. The pointer
    // is good only as long as that value stays in place, so fetch it again rather than keep it.
    const Json* lastResult() const override {
        return controller_->lastResult ? &*controller_->lastResult : nullptr;
    }
    // Read from a different controller field than the result itself, so a caller that needs
    // current figures has to ask for both.
    bool resultOutdated() const override { return controller_->resultOutdated; }
    bool calculating() const override { return controller_->calculating; }
    std::string status() const override { return controller_->status(); }
    bool backupRunning() const override { return backups_->backupRunning(); }
    std::string backupStatus() const override { return backups_->backupStatus(); }
    std::string backupError() const override { return backups_->backupError(); }
    Json currentCompanyProfile() const override { return controller_->currentCompanyProfile(); }
    std::string companyId() const override;
    std::string companyName() const override;
    std::filesystem::path supportFolder() const override { return controller_->supportFolder(); }
    const ProjectStore* store() const override;

    void setProjectField(const std::string& path, const Json& value) override;
    // Hands out the controller's own project for direct writing. The reference reports nothing by
    // itself: follow a write with markProjectChanged, which also says whether to recalculate.
    Json& editableProject() override { return controller_->project(); }
    void markProjectChanged(bool recalculate) override { controller_->markProjectChanged(recalculate); }
    void saveProjectNow() override { controller_->saveProjectNow(); }
    void awaitPendingSave(Done done) override { controller_->awaitPendingSave(std::move(done)); }
    void finishBackups(Done done) override;
    void recalculateProject(Done done) override;

    std::filesystem::path resolveBackupFolder() const override;
    std::vector<std::filesystem::path> listBackupFiles(const std::filesystem::path& folder) const override;
    std::filesystem::path createManualBackup(const std::string& reason) override;
    void verifyAndRestoreBackup(const std::filesystem::path& file, const std::function<bool(const Json&)>& confirm,
                                Done done) override;
    void restoreHistoryAsNewProject(std::int64_t versionId) override;

    WorkspaceController* workspaceController() override { return controller_.get(); }
    const Json& fieldDefinitions() const override { return controller_->fieldDefinitions(); }
    std::int64_t editRevision() const override { return controller_->editRevision(); }
    void replaceCurrentProject(const Json& project, const std::string& id) override {
        controller_->replaceCurrentProject(project, id);
    }
    void saveCompanyProfile(const Json& profile) override;

    ListenerId addListener(std::function<void()> listener) override;
    // Takes the id that addListener returned.
    void removeListener(ListenerId id) override { controller_->removeListener(id); }

private:
    // Must stay declared before backups_: members are initialised in the order of declaration, and
    // backups_ is constructed from *controller_.
    std::unique_ptr<WorkspaceController> controller_;
    // Destroyed before the controller it registers with.
    std::unique_ptr<WorkspaceBackups> backups_;
};

}  // namespace vantero
