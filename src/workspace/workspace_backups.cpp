/*
 * Connects the workspace controller with automatic backups, manual backups and restores. The
 * controller schedules the daily backup through this object, and the automatic backup and the
 * restore read the store, company and folder back through it. A restore first passes through
 * settleThen, which repeats save and backup until neither is pending, and then replaces the open
 * state through adoptRestoredState. Callbacks that may run late hold a weak pointer to self_ and
 * check it before they touch the object. The list of kept files is shared with the backup worker
 * and guarded by its own mutex.
 */
#include "workspace/workspace_backups.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "document/format_error.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/files.hpp"
#include "workspace/startup.hpp"

namespace vantero {

namespace fs = std::filesystem;

// ---- kept files ----------------------------------------------------------------

void WorkspaceBackups::KeptFiles::add(const fs::path& file) {
    // The main thread changes the list while a backup worker may be taking its snapshot.
    std::lock_guard<std::mutex> lock(mutex);
    files.push_back(file);
}

void WorkspaceBackups::KeptFiles::remove(const fs::path& file) {
    std::lock_guard<std::mutex> lock(mutex);
    // One entry only: the same file may be under two restores' protection.
    const auto found = std::find(files.begin(), files.end(), file);
    if (found != files.end()) files.erase(found);
}

// Returns a copy, so the worker prunes with its own list and does not hold the lock during the
// backup.
std::vector<fs::path> WorkspaceBackups::KeptFiles::snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return files;
}

// ---- life ------------------------------------------------------------------------

WorkspaceBackups::WorkspaceBackups(WorkspaceController& controller)
    : controller_(controller),
      kept_(std::make_shared<KeptFiles>()),
      automatic_(*this, controller.scheduler(), controller.dispatcher()),
      self_(std::make_shared<WorkspaceBackups*>(this)) {
    // An empty writer selects the standard backup task. It is set before the registration below,
    // so a backup scheduled by the controller already finds it.
    setAutomaticWriter({});
    controller_.setBackupScheduler(this);
}

// Clearing the pointer behind self_ tells late callbacks that the object is gone, even if one of
// them has already locked the holder. The controller must still be alive here, since it is told to
// forget its scheduler.
WorkspaceBackups::~WorkspaceBackups() {
    *self_ = nullptr;
    controller_.setBackupScheduler(nullptr);
}

void WorkspaceBackups::setAutomaticWriter(AutomaticBackups::Writer writer) {
    // The files under a restore's protection are read when the worker starts.
    std::shared_ptr<KeptFiles> kept = kept_;
    // Captures the list and not this, so the task does not depend on the lifetime of this object.
    // A writer that was passed in replaces the whole task, and the kept files are then not
    // consulted.
    automatic_.setWriter([kept, writer = std::move(writer)](const fs::path& storeFile, const fs::path& folder) {
        if (writer) return writer(storeFile, folder);
        BackupOptions options;
        options.keep = kept->snapshot();
        return backupStoreFile(storeFile, folder, options);
    });
}

// ---- host side -------------------------------------------------------------------

const ActiveCompany& WorkspaceBackups::requireCompany() const {
    // Both a company and a store are needed; the functions that go through here throw FormatError
    // otherwise. backupStore and hasActiveCompany answer the same questions without throwing.
    if (!controller_.company() || !controller_.hasStore()) throw FormatError(kNoStoreForBackup);
    return *controller_.company();
}

const ProjectStore* WorkspaceBackups::backupStore() const {
    return controller_.hasStore() ? &controller_.store() : nullptr;
}

bool WorkspaceBackups::hasActiveCompany() const { return controller_.company().has_value(); }

fs::path WorkspaceBackups::backupFolder() const {
    const ActiveCompany& company = requireCompany();
    return resolveBackupFolder(controller_.store(), companyDataFolder(controller_.supportFolder(), company.id),
                               company.id);
}

void WorkspaceBackups::notifyBackupChanged() {
    // All three values are copied before the listeners are told, so they see one consistent state.
    controller_.backupRunning = automatic_.backupRunning();
    controller_.backupStatus = automatic_.backupStatus();
    controller_.backupError = automatic_.backupError();
    controller_.notifyListeners();
}

void WorkspaceBackups::scheduleDailyBackup(WorkspaceController&) { automatic_.scheduleDailyBackup(); }

const ProjectStore& WorkspaceBackups::openStore() const {
    // Called only for its check; the returned company is not needed.
    requireCompany();
    return controller_.store();
}

std::string WorkspaceBackups::activeCompanyId() const { return requireCompany().id; }

std::string WorkspaceBackups::activeCompanyName() const { return requireCompany().name; }

Json WorkspaceBackups::defaultCompanyProfile() const { return requireCompany().defaultProfile; }

fs::path WorkspaceBackups::companyFolder() const {
    return companyDataFolder(controller_.supportFolder(), requireCompany().id);
}

const ProjectDocumentService& WorkspaceBackups::documents() const { return controller_.documents(); }

// A timer that is still waiting counts as unsettled just like a running task, because its save or
// backup would otherwise start in the middle of a restore.
bool WorkspaceBackups::settled() const {
    return !controller_.saveTimerPending() && !controller_.saveRunning() && !automatic_.timerPending() &&
           !automatic_.running();
}

void WorkspaceBackups::settleBeforeRestore() {
    // Unsaved edits would be lost without entering the safety backup.
    if (!settled()) throw std::logic_error("restore before the pending save and backup finished");
}

Json WorkspaceBackups::applyCatalogToProject(Json project, const Json& catalog) const {
    // The qualifier selects the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return vantero::applyCatalogToProject(project, catalog);
}

void WorkspaceBackups::adoptRestoredState(RestoredState state) {
    controller_.adoptRestoredStore(std::move(state.project), std::move(state.projectId), std::move(state.catalog),
                                   std::move(state.companyProfile), std::move(state.status));
}

// ---- actions ---------------------------------------------------------------------

BackupOutcome WorkspaceBackups::backupNow() {
    // Resolved first, so that a missing company or store throws before the project is saved.
    const fs::path folder = backupFolder();
    controller_.saveProjectNow();
    controller_.notifyListeners();
    return createManualBackup(controller_.store(), folder, kBackupReasonManual);
}

BackupOutcome WorkspaceBackups::confirmProgramUpdate(const Json& payload, const fs::path& package,
                                                     const ProgramUpdateContext& context) {
    const fs::path folder = backupFolder();
    // The save is passed as a callback, so confirmProgramPackage can refuse the package before the
    // project is saved.
    return confirmProgramPackage(
        payload, package, context,
        [this] {
            controller_.saveProjectNow();
            controller_.notifyListeners();
        },
        controller_.store(), folder);
}

BackupOutcome WorkspaceBackups::confirmProgramUpdate(const Json& payload, const fs::path& package) {
    return confirmProgramUpdate(payload, package, builtInProgramUpdateContext());
}

void WorkspaceBackups::finishBackups(std::function<void()> done) { automatic_.finishBackups(std::move(done)); }

void WorkspaceBackups::flushBeforeExit(Completion done) {
    std::weak_ptr<WorkspaceBackups*> self = self_;
    controller_.awaitPendingSave([self, done = std::move(done)](std::exception_ptr saveError) {
        auto alive = self.lock();
        // If the object is gone there is no backup left to wait for, but done still runs, so that
        // closing the program can go on.
        if (!alive || *alive == nullptr) {
            if (done) done(saveError);
            return;
        }
        (*alive)->finishBackups([done, saveError] {
            if (done) done(saveError);
        });
    });
}

VerifiedBackup WorkspaceBackups::verifyBackup(const fs::path& file) const {
    return verifyBackupFile(file, controller_.documents(), requireCompany().id);
}

// The pending save first, then the automatic backup it may have scheduled;
// again while either found new work meanwhile.
void WorkspaceBackups::settleThen(std::function<void()> next, Completion failed) {
    // One round waits for the save and then for the backup. If the user edits during that backup,
    // a save is pending again, settled() is false and another round starts. A failed save ends the
    // loop through failed.
    std::weak_ptr<WorkspaceBackups*> self = self_;
    controller_.awaitPendingSave([self, next, failed](std::exception_ptr saveError) {
        auto alive = self.lock();
        // Once the object is gone the chain ends, and neither next nor failed is called.
        if (!alive || *alive == nullptr) return;
        if (saveError) {
            failed(saveError);
            return;
        }
        (*alive)->finishBackups([self, next, failed] {
            auto still = self.lock();
            if (!still || *still == nullptr) return;
            WorkspaceBackups& me = **still;
            // next runs directly after this check on the same thread, so no new edit can come in
            // between.
            if (me.settled()) {
                next();
            } else {
                me.settleThen(next, failed);
            }
        });
    });
}

void WorkspaceBackups::restoreVerifiedBackup(VerifiedBackup backup, Completion done, RestoreHook hook) {
    // Shared because the restore step and finish both need the backup after this call has
    // returned.
    auto held = std::make_shared<const VerifiedBackup>(std::move(backup));
    try {
        // A foreign backup is refused before anything is saved or backed up.
        requireCondition(verifiedCompanyId(*held) == requireCompany().id, kRestoreForeignCompany);
    } catch (...) {
        // Errors are reported through done and not thrown, the same way as failures of the later
        // steps.
        if (done) done(std::current_exception());
        return;
    }
    // Added before settling, because the automatic backup that settling may start prunes old files
    // and must already see this entry.
    kept_->add(held->file);
    std::shared_ptr<KeptFiles> kept = kept_;
    // The common end for success, a failed save and a failed restore: it lifts the protection
    // first and then reports. It holds the list itself and so does not need the object.
    auto finish = [kept, held, done](std::exception_ptr error) {
        kept->remove(held->file);
        if (done) done(error);
    };
    std::weak_ptr<WorkspaceBackups*> self = self_;
    settleThen(
        [self, held, hook, finish] {
            auto alive = self.lock();
            if (!alive || *alive == nullptr) return;
            try {
                restoreBackup(**alive, *held, hook);
            } catch (...) {
                finish(std::current_exception());
                return;
            }
            // Stands outside the try block, so an exception thrown by done cannot lead to a second
            // call of finish.
            finish(nullptr);
        },
        finish);
}

void WorkspaceBackups::verifyAndRestoreBackup(const fs::path& file, const ConfirmRestore& confirm, Completion done,
                                              RestoreHook hook) {
    // A backup due meanwhile must not prune the file while it is checked.
    kept_->add(file);
    std::shared_ptr<KeptFiles> kept = kept_;
    auto release = [kept, file] { kept->remove(file); };
    VerifiedBackup backup;
    try {
        backup = verifyBackup(file);
        // A missing confirm function counts as a "no". An exception from the question is handled
        // like a failed check.
        if (!confirm || !confirm(file, backup)) {
            release();
            if (done) done(nullptr);
            return;
        }
    } catch (...) {
        release();
        if (done) done(std::current_exception());
        return;
    }
    // restoreVerifiedBackup adds and removes an entry of its own. The entry made above is released
    // only when the restore reports its end, so the file stays protected between the check and the
    // restore.
    restoreVerifiedBackup(std::move(backup), [release, done](std::exception_ptr error) {
        release();
        if (done) done(error);
    }, std::move(hook));
}

// ---- start-up ----------------------------------------------------------------------

StartedWorkspace startWorkspaceWithBackups(const fs::path& assetsFolder, const fs::path& supportFolder,
                                           Scheduler& scheduler, std::shared_ptr<MainThreadDispatcher> dispatcher) {
    StartedWorkspace started;
    started.controller = startWorkspace(assetsFolder, supportFolder, scheduler, std::move(dispatcher));
    // The backups keep a reference to the controller. It stays valid when started is returned,
    // because the controller lives on the heap and only its pointer moves.
    started.backups = std::make_unique<WorkspaceBackups>(*started.controller);
    return started;
}

}  // namespace vantero
