#include "shell/controller_model.hpp"

#include "document/pending.hpp"
#include "workspace/backups.hpp"
#include "workspace/files.hpp"

namespace vantero {

ControllerModel::ControllerModel(std::unique_ptr<WorkspaceController> controller, Scheduler& scheduler,
                                 std::shared_ptr<MainThreadDispatcher> dispatcher)
    : controller_(std::move(controller)) {
    AutomaticBackupHost& host = *this;
    backups_ = std::make_unique<AutomaticBackups>(host, scheduler, std::move(dispatcher));
    BackupScheduler* daily = this;
    controller_->setBackupScheduler(daily);
}

ControllerModel::~ControllerModel() {
    controller_->setBackupScheduler(nullptr);
    backups_.reset();
}

std::string ControllerModel::companyId() const {
    return controller_->company() ? controller_->company()->id : std::string();
}

std::string ControllerModel::companyName() const {
    return controller_->company() ? controller_->company()->name : std::string();
}

const ProjectStore* ControllerModel::store() const {
    return controller_->hasStore() ? &controller_->store() : nullptr;
}

void ControllerModel::setProjectField(const std::string& path, const Json& value) {
    controller_->setProjectField(path, value);
}

void ControllerModel::finishBackups(Done done) {
    backups_->finishBackups([done = std::move(done)]() { done(nullptr); });
}

void ControllerModel::recalculateProject(Done) { VANTERO_PENDING("recalculateProject"); }

std::filesystem::path ControllerModel::resolveBackupFolder() const {
    const ProjectStore* open = store();
    if (!open || !controller_->company()) throw std::runtime_error(kNoStoreForBackup);
    const std::string& id = controller_->company()->id;
    return vantero::resolveBackupFolder(*open, companyDataFolder(controller_->supportFolder(), id), id);
}

std::vector<std::filesystem::path> ControllerModel::listBackupFiles(const std::filesystem::path& folder) const {
    return vantero::listBackupFiles(folder);
}

std::filesystem::path ControllerModel::createManualBackup(const std::string& reason) {
    const ProjectStore* open = store();
    if (!open) throw std::runtime_error(kNoStoreForBackup);
    return vantero::createManualBackup(*open, resolveBackupFolder(), reason).file;
}

void ControllerModel::verifyAndRestoreBackup(const std::filesystem::path&, const std::function<bool(const Json&)>&) {
    // Needs the controller's restore target.
    VANTERO_PENDING("verifyAndRestoreBackup");
}

void ControllerModel::restoreHistoryAsNewProject(std::int64_t versionId) {
    controller_->restoreHistoryAsNewProject(versionId);
}

WorkspaceModel::ListenerId ControllerModel::addListener(std::function<void()> listener) {
    return controller_->addListener(std::move(listener));
}

}  // namespace vantero
