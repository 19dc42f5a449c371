/*
 * Runs the daily backup from a saved project to a status text. scheduleDailyBackup starts a
 * two-second timer if today's backup is still due, startAutomaticBackup checks the store again,
 * and runAutomaticBackup hands the copying to a background job. Both outcomes of the job end in
 * finished, which clears the running flags, notifies the host and then calls those waiting in
 * finishBackups.
 */
#include "workspace/automatic_backup.hpp"

#include <chrono>

#include "document/clock.hpp"
#include "document/format_error.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

// The first ten characters of the ISO time are its date, the form kept in lastAutoBackup.
std::string todayUtc() { return utcNowIso().substr(0, 10); }

std::string failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The German sentence; the status line is read by the user.
        return e.what();
    } catch (...) {
        return kJobEndedUnexpectedly;
    }
}

}  // namespace

AutomaticBackups::AutomaticBackups(AutomaticBackupHost& host, Scheduler& scheduler,
                                   std::shared_ptr<MainThreadDispatcher> dispatcher)
    : host_(host),
      timer_(scheduler),
      dispatcher_(std::move(dispatcher)),
      writer_([](const fs::path& storeFile, const fs::path& folder) { return backupStoreFile(storeFile, folder); }),
      self_(std::make_shared<AutomaticBackups*>(this)) {}

// Clears the pointer the job's callbacks go through and closes the job, so a worker still writing
// has nobody left to report to.
AutomaticBackups::~AutomaticBackups() {
    *self_ = nullptr;
    closeBackgroundJob(job_);
}

void AutomaticBackups::scheduleDailyBackup() {
    const ProjectStore* store = host_.backupStore();
    if (store == nullptr || !store->isOpen()) return;
    if (readSetting(*store, "autoBackup") == std::optional<std::string>("false")) return;
    if (readSetting(*store, "lastAutoBackup") == std::optional<std::string>(todayUtc())) return;
    // Several saves in a row share one timer and one backup.
    if (timer_.pending() || running_) return;
    timer_.start(std::chrono::milliseconds(2000), [this] { startAutomaticBackup(); });
}

void AutomaticBackups::startAutomaticBackup() {
    const ProjectStore* store = host_.backupStore();
    // A store held in memory has no file another connection could copy.
    if (store == nullptr || !store->isOpen() || store->path() == kInMemoryStorePath) return;
    if (!host_.hasActiveCompany() || running_) return;
    // Read again because the setting may have changed while the timer ran.
    if (readSetting(*store, "autoBackup") == std::optional<std::string>("false")) return;
    runAutomaticBackup(*store, host_.backupFolder());
}

void AutomaticBackups::runAutomaticBackup(const ProjectStore& store, const fs::path& folder) {
    // Taken at the start, so a backup running past midnight UTC counts for the day it began.
    const std::string date = todayUtc();
    running_ = true;
    backupRunning_ = true;
    status_ = kBackupRunningStatus;
    host_.notifyBackupChanged();

    // A job can be run only once, so each backup needs a new one.
    job_ = BackgroundJob();
    std::weak_ptr<AutomaticBackups*> self = self_;
    Writer writer = writer_;
    const std::string storeFile = store.path();
    // Captures copies only: the worker thread touches neither this object nor the open store.
    JobTask task = [writer, storeFile, folder](const Json&, const JobProgress&, const CancellationToken&) {
        return std::any(writer(storeFile, folder));
    };
    auto onResult = [self, folder, date](std::any value) {
        auto alive = self.lock();
        if (!alive || *alive == nullptr) return;
        AutomaticBackups& me = **alive;
        const BackupOutcome outcome = std::any_cast<BackupOutcome>(std::move(value));
        try {
            const ProjectStore* now = me.host_.backupStore();
            // A folder chosen meanwhile gets its own backup with the next save.
            if (now != nullptr && now->isOpen() && me.host_.backupFolder() == folder) {
                // Stored only after success. A failed backup leaves the old date in place, and the
                // next save schedules another attempt.
                writeSetting(*now, "lastAutoBackup", date);
                // The backup itself succeeded even if pruning did not; the status then reads
                // current while the error holds the pruning message.
                me.error_ = outcome.pruneError.value_or("");
                me.status_ = kBackupCurrentStatus;
            }
        } catch (const std::exception& e) {
            me.error_ = me.status_ = kBackupFailedPrefix + std::string(e.what());
        }
        me.finished();
    };
    auto onFailure = [self](std::exception_ptr error) {
        auto alive = self.lock();
        if (!alive || *alive == nullptr) return;
        AutomaticBackups& me = **alive;
        me.error_ = me.status_ = kBackupFailedPrefix + failureText(error);
        me.finished();
    };
    try {
        runBackgroundJob(job_, dispatcher_, std::move(task), Json::object(), {}, std::move(onResult),
                         std::move(onFailure));
    } catch (const std::exception& e) {
        // A worker thread that cannot start is reported through onFailure; this handles exceptions
        // that runBackgroundJob lets through.
        error_ = status_ = kBackupFailedPrefix + std::string(e.what());
        finished();
    }
}

void AutomaticBackups::finished() {
    running_ = false;
    backupRunning_ = false;
    host_.notifyBackupChanged();
    std::vector<std::function<void()>> waiting;
    // Swapped out first, because a callback may call finishBackups again and add to waiting_
    // during the loop.
    waiting.swap(waiting_);
    for (auto& done : waiting) done();
}

void AutomaticBackups::finishBackups(std::function<void()> done) {
    if (timer_.pending()) {
        timer_.cancel();
        startAutomaticBackup();
    }
    // Also reached when startAutomaticBackup decided against a backup, so done is not left
    // waiting.
    if (!running_) {
        if (done) done();
        return;
    }
    if (done) waiting_.push_back(std::move(done));
}

}  // namespace vantero
