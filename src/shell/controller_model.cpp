/*
 * Implements the part of the workspace model that needs more than a one-line hand-over. Reads
 * about the company and the store go straight to the controller, while backup work needs an open
 * store and, for the folder, an open company as well. Operations that may finish later take a Done
 * callback, which is passed on to the backups or to the recalculation. Making a manual backup
 * first resolves the folder and then writes into it.
 */
#include "shell/controller_model.hpp"

#include "document/format_error.hpp"
#include "workspace/backups.hpp"
#include "workspace/company_settings.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_calculation.hpp"

namespace vantero {

// backups_ is built from the member controller_, because the parameter is already moved from at
// that point.
ControllerModel::ControllerModel(std::unique_ptr<WorkspaceController> controller)
    : controller_(std::move(controller)), backups_(std::make_unique<WorkspaceBackups>(*controller_)) {}

ControllerModel::~ControllerModel() { backups_.reset(); }

// Empty without an open company, so callers need no null check. companyName works the same way.
std::string ControllerModel::companyId() const {
    return controller_->company() ? controller_->company()->id : std::string();
}

std::string ControllerModel::companyName() const {
    return controller_->company() ? controller_->company()->name : std::string();
}

// Null while no store is open; the backup methods below turn that into a FormatError.
const ProjectStore* ControllerModel::store() const {
    return controller_->hasStore() ? &controller_->store() : nullptr;
}

void ControllerModel::setProjectField(const std::string& path, const Json& value) {
    controller_->setProjectField(path, value);
}

void ControllerModel::saveCompanyProfile(const Json& profile) { storeCompanyProfile(*controller_, profile); }

// The backups call back without an argument, so Done gets nullptr here.
void ControllerModel::finishBackups(Done done) {
    backups_->finishBackups([done = std::move(done)]() { done(nullptr); });
}

void ControllerModel::recalculateProject(Done done) { vantero::recalculateProject(*controller_, std::move(done)); }

// The folder depends on the store and on the company's id, so either one missing throws the same
// sentence before any path is built.
std::filesystem::path ControllerModel::resolveBackupFolder() const {
    const ProjectStore* open = store();
    if (!open || !controller_->company()) throw FormatError(kNoStoreForBackup);
    const std::string& id = controller_->company()->id;
    return vantero::resolveBackupFolder(*open, companyDataFolder(controller_->supportFolder(), id), id);
}

std::vector<std::filesystem::path> ControllerModel::listBackupFiles(const std::filesystem::path& folder) const {
    return vantero::listBackupFiles(folder);
}

std::filesystem::path ControllerModel::createManualBackup(const std::string& reason) {
    const ProjectStore* open = store();
    if (!open) throw FormatError(kNoStoreForBackup);
    return vantero::createManualBackup(*open, resolveBackupFolder(), reason).file;
}

// The confirm callback sees three row counts, not the backup itself, and its answer is passed back
// as the decision. It is captured by copy, so the lambda does not depend on the caller's reference
// staying alive.
void ControllerModel::verifyAndRestoreBackup(const std::filesystem::path& file,
                                             const std::function<bool(const Json&)>& confirm, Done done) {
    const auto ask = [confirm](const std::filesystem::path&, const VerifiedBackup& backup) {
        Json counts = Json::object();
        counts["projects"] = backup.projects.rows.size();
        counts["products"] = backup.products.rows.size();
        counts["versions"] = backup.history.rows.size();
        return confirm(counts);
    };
    backups_->verifyAndRestoreBackup(file, ask, std::move(done));
}

void ControllerModel::restoreHistoryAsNewProject(std::int64_t versionId) {
    controller_->restoreHistoryAsNewProject(versionId);
}

WorkspaceModel::ListenerId ControllerModel::addListener(std::function<void()> listener) {
    return controller_->addListener(std::move(listener));
}

}  // namespace vantero
