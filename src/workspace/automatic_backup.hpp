#pragma once
// The daily automatic backup: scheduled 2 seconds after the first good save
// of a UTC day, written by a background worker on its own read-only
// connection, its outcome kept as the backup status of the workspace.
// Everything here runs on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "workspace/background_job.hpp"
#include "workspace/backups.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/project_store.hpp"
#include "workspace/scheduler.hpp"

namespace vantero {

inline constexpr const char* kBackupRunningStatus = "Datensicherung läuft im Hintergrund …";
inline constexpr const char* kBackupCurrentStatus = "Datensicherung aktuell.";
inline constexpr const char* kBackupFailedPrefix = "Automatische Sicherung fehlgeschlagen: ";

// What the automatic backup needs from the workspace controller.
class AutomaticBackupHost {
public:
    virtual ~AutomaticBackupHost() = default;
    // The open store of the active company, or nullptr.
    virtual const ProjectStore* backupStore() const = 0;
    virtual bool hasActiveCompany() const = 0;
    // resolveBackupFolder of the open store and the active company.
    virtual std::filesystem::path backupFolder() const = 0;
    virtual void notifyBackupChanged() = 0;
};

class AutomaticBackups {
public:
    // The worker's task: store file and folder in, backup file out.
    using Writer =
        std::function<BackupOutcome(const std::filesystem::path& storeFile, const std::filesystem::path& folder)>;

    AutomaticBackups(AutomaticBackupHost& host, Scheduler& scheduler, std::shared_ptr<MainThreadDispatcher> dispatcher);
    ~AutomaticBackups();
    AutomaticBackups(const AutomaticBackups&) = delete;
    AutomaticBackups& operator=(const AutomaticBackups&) = delete;

    // After a successful save of the current project.
    void scheduleDailyBackup();
    // The timer's target.
    void startAutomaticBackup();
    // Starts a due backup at once; done runs when no backup is running any
    // more (at once when none was).
    void finishBackups(std::function<void()> done);

    bool timerPending() const { return timer_.pending(); }
    bool running() const { return running_; }
    bool backupRunning() const { return backupRunning_; }
    const std::string& backupStatus() const { return status_; }
    const std::string& backupError() const { return error_; }

    // Tests replace the worker's task (the default writes the backup).
    void setWriter(Writer writer) { writer_ = std::move(writer); }

private:
    void runAutomaticBackup(const ProjectStore& store, const std::filesystem::path& folder);
    void finished();

    AutomaticBackupHost& host_;
    OneShotTimer timer_;
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
    Writer writer_;
    BackgroundJob job_;
    bool running_ = false;
    bool backupRunning_ = false;
    std::string status_;
    std::string error_;
    std::vector<std::function<void()>> waiting_;
    std::shared_ptr<AutomaticBackups*> self_;
};

}  // namespace vantero
