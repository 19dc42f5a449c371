#pragma once
// What the screens read and call of the open workspace. The program's one
// delegates every call to the WorkspaceController (controller_model.cpp);
// screens never keep a copy of the project that they write back.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class ProjectStore;
class WorkspaceController;

class WorkspaceModel {
public:
    using ListenerId = std::uint64_t;
    // Completion of an asynchronous operation: null on success.
    using Done = std::function<void(std::exception_ptr)>;

    virtual ~WorkspaceModel() = default;

    // --- reads
    virtual const Json& project() = 0;
    virtual std::string projectId() const = 0;
    virtual const Json& referenceData() const = 0;
    virtual const Json& catalog() const = 0;
    virtual bool hasResult() const = 0;
    // The last calculation result, null before the first calculation and
    // after a change that needs a new one.
    virtual const Json* lastResult() const { return nullptr; }
    // True while there is no result because the last one no longer fits
    // the project's inputs.
    virtual bool resultOutdated() const { return false; }
    virtual bool calculating() const = 0;
    virtual std::string status() const = 0;
    virtual bool backupRunning() const = 0;
    virtual std::string backupStatus() const = 0;
    virtual std::string backupError() const = 0;
    virtual Json currentCompanyProfile() const = 0;
    virtual std::string companyId() const = 0;
    virtual std::string companyName() const = 0;
    virtual std::filesystem::path supportFolder() const = 0;
    // The open store of the active company, null before start-up opened it.
    virtual const ProjectStore* store() const = 0;

    // --- changes (each ends in a notification)
    virtual void setProjectField(const std::string& path, const Json& value) = 0;
    // The project to change a section in place; markProjectChanged follows.
    virtual Json& editableProject() = 0;
    virtual void markProjectChanged(bool recalculate = true) = 0;
    virtual void saveProjectNow() = 0;
    virtual void awaitPendingSave(Done done) = 0;
    virtual void finishBackups(Done done) = 0;
    virtual void recalculateProject(Done done) = 0;

    // --- backups of the store
    virtual std::filesystem::path resolveBackupFolder() const = 0;
    // The backup files of a folder, newest first (empty for a missing folder).
    virtual std::vector<std::filesystem::path> listBackupFiles(const std::filesystem::path& folder) const = 0;
    // The new backup file.
    virtual std::filesystem::path createManualBackup(const std::string& reason) = 0;
    // Verifies the file, asks confirm with the verified backup's counts
    // {projects, products, versions} and restores on yes; done gets the
    // failure, if any, once the restore has ended.
    virtual void verifyAndRestoreBackup(const std::filesystem::path& file,
                                        const std::function<bool(const Json& verified)>& confirm, Done done) = 0;
    virtual void restoreHistoryAsNewProject(std::int64_t versionId) = 0;

    // The controller behind the model, for the actions that switch the
    // project (project menu, saved projects, wizard); null in screen tests
    // that run without one.
    virtual WorkspaceController* workspaceController() { return nullptr; }
    // --- the input forms
    // The decoded assets/form_fields.json.
    virtual const Json& fieldDefinitions() const {
        static const Json none = Json::array();
        return none;
    }
    virtual std::int64_t editRevision() const { return 0; }
    // Stores the document at once as the current project under id.
    virtual void replaceCurrentProject(const Json& project, const std::string& id);
    // Validates the company profile and stores it in the setting
    // reportInstaller; a refused profile throws its sentence and writes
    // nothing. Ends in a notification.
    virtual void saveCompanyProfile(const Json& profile);

    // --- notifications
    virtual ListenerId addListener(std::function<void()> listener) = 0;
    virtual void removeListener(ListenerId id) = 0;
};

}  // namespace vantero
