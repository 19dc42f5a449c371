#pragma once
// The backups of the open workspace: the daily automatic backup after a
// save, "Jetzt sichern", the safety backup before a program update, the
// flush before exit and the verified restore of a backup file. One object
// per controller, made right after start-up and dropped before it.
// Everything here runs on the main thread.
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "workspace/automatic_backup.hpp"
#include "workspace/backup_restore.hpp"
#include "workspace/backup_verify.hpp"
#include "workspace/backups.hpp"
#include "workspace/program_update.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

inline constexpr const char* kBackupCreatedPrefix = "Sicherung erstellt: ";

class WorkspaceBackups final : public BackupScheduler, public AutomaticBackupHost, public RestoreTarget {
public:
    using Completion = WorkspaceController::Completion;
    // Answers the confirmation of a restore for the verified file.
    using ConfirmRestore = std::function<bool(const std::filesystem::path& file, const VerifiedBackup& backup)>;

    // Registers itself as the controller's backup scheduler.
    explicit WorkspaceBackups(WorkspaceController& controller);
    ~WorkspaceBackups() override;
    WorkspaceBackups(const WorkspaceBackups&) = delete;
    WorkspaceBackups& operator=(const WorkspaceBackups&) = delete;

    // ---- what the backup screen shows ------------------------------------
    bool backupRunning() const { return automatic_.backupRunning(); }
    const std::string& backupStatus() const { return automatic_.backupStatus(); }
    const std::string& backupError() const { return automatic_.backupError(); }
    bool backupTimerPending() const { return automatic_.timerPending(); }

    // ---- actions ------------------------------------------------------------
    // "Jetzt sichern": saves the open project, then a "manuell" backup. A
    // failed save writes no backup.
    BackupOutcome backupNow();

    // The package check of the update screen: package first, then the save
    // and the "vor-programmupdate" backup.
    BackupOutcome confirmProgramUpdate(const Json& payload, const std::filesystem::path& package,
                                       const ProgramUpdateContext& context);
    BackupOutcome confirmProgramUpdate(const Json& payload, const std::filesystem::path& package);

    // Starts a due automatic backup at once; done runs when none runs any more.
    void finishBackups(std::function<void()> done);

    // Closing the program: awaitPendingSave, then finishBackups (also after
    // a failed save); done gets the save's error, if any.
    void flushBeforeExit(Completion done);

    // The check of a backup file against the active company; synchronous.
    VerifiedBackup verifyBackup(const std::filesystem::path& file) const;

    // Lets the pending save and the automatic backup finish, then restores.
    // done gets the error of the first failed step; on failure the store and
    // the open project are as they were.
    void restoreVerifiedBackup(VerifiedBackup backup, Completion done, RestoreHook hook = {});

    // "Prüfen & wiederherstellen": verify, ask, restore. A "no" ends without
    // error and without change. The file is kept from pruning throughout.
    void verifyAndRestoreBackup(const std::filesystem::path& file, const ConfirmRestore& confirm, Completion done,
                                RestoreHook hook = {});

    // ---- BackupScheduler ------------------------------------------------------
    void scheduleDailyBackup(WorkspaceController& controller) override;

    // ---- AutomaticBackupHost (backupFolder also serves RestoreTarget) ---------
    const ProjectStore* backupStore() const override;
    bool hasActiveCompany() const override;
    // resolveBackupFolder of the open store and the active company.
    std::filesystem::path backupFolder() const override;
    void notifyBackupChanged() override;

    // ---- RestoreTarget ------------------------------------------------------
    const ProjectStore& openStore() const override;
    std::string activeCompanyId() const override;
    std::string activeCompanyName() const override;
    Json defaultCompanyProfile() const override;
    std::filesystem::path companyFolder() const override;
    std::string publisherKey() const override { return controller_.publisherKey(); }
    const ProjectDocumentService& documents() const override;
    // restoreVerifiedBackup has settled before it restores; a direct caller
    // that has not is refused.
    void settleBeforeRestore() override;
    Json applyCatalogToProject(Json project, const Json& catalog) const override;
    void adoptRestoredState(RestoredState state) override;

    // Tests replace the automatic backup's worker task.
    void setAutomaticWriter(AutomaticBackups::Writer writer);

private:
    // Files that no pruning may remove while a restore of them is under way;
    // read by the automatic backup's worker.
    struct KeptFiles {
        std::mutex mutex;
        std::vector<std::filesystem::path> files;
        void add(const std::filesystem::path& file);
        void remove(const std::filesystem::path& file);
        std::vector<std::filesystem::path> snapshot();
    };

    const ActiveCompany& requireCompany() const;
    bool settled() const;
    void settleThen(std::function<void()> next, Completion failed);

    WorkspaceController& controller_;
    std::shared_ptr<KeptFiles> kept_;
    AutomaticBackups automatic_;
    std::shared_ptr<WorkspaceBackups*> self_;
};

// A started workspace with its backups; the backups go first when it ends.
struct StartedWorkspace {
    std::unique_ptr<WorkspaceController> controller;
    std::unique_ptr<WorkspaceBackups> backups;
};

// startWorkspace, then the backups beside the controller.
StartedWorkspace startWorkspaceWithBackups(const std::filesystem::path& assetsFolder,
                                           const std::filesystem::path& supportFolder, Scheduler& scheduler,
                                           std::shared_ptr<MainThreadDispatcher> dispatcher);

}  // namespace vantero
