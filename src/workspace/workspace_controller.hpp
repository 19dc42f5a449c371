#pragma once
// The application state of the open project: the document, its store, the
// catalog snapshot, the revisions, the status line and the autosave. Every
// screen changes the project only through this object and listens to its
// change notification. Main thread only; background work gets copies and
// reports back through the dispatcher.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/planner_adoption.hpp"
#include "document/project_document.hpp"
#include "workspace/active_company.hpp"
#include "workspace/background_job.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/project_store.hpp"
#include "workspace/scheduler.hpp"

namespace vantero {

class WorkspaceController;
struct PlannerUndoHistory;

inline constexpr std::chrono::milliseconds kAutosaveDelay{450};
inline constexpr int kMaxVariantsPerGroup = 8;
inline constexpr int kRoofCacheEntries = 4;

inline constexpr const char* kStatusSaving = "Änderungen werden gespeichert …";
inline constexpr const char* kStatusSaved = "Projekt lokal gespeichert.";
inline constexpr const char* kStatusDraftSaved = "Entwurf gespeichert · Produktkosten noch nicht übernommen.";
inline constexpr const char* kStatusSaveFailedPrefix = "Speichern fehlgeschlagen: ";

// The daily backup hangs off every successful save; the backup service
// implements this and the controller calls it.
class BackupScheduler {
public:
    virtual ~BackupScheduler() = default;
    // After a committed autosave and after saveProjectNow.
    virtual void scheduleDailyBackup(WorkspaceController& controller) = 0;
};

inline constexpr int kMaxPlannerHistories = 2;

// One layout computation in flight and the callers that wait for it.
struct RoofComputation {
    std::vector<std::pair<std::function<void(Json)>, std::function<void(std::exception_ptr)>>> waiters;
};

// Cached and running layout computations of the site planner.
struct RoofComputationCache {
    // Key → planner state, oldest first, at most four.
    std::vector<std::pair<std::string, Json>> layouts;
    // Key → the computation that later requests of the key join.
    std::map<std::string, std::shared_ptr<RoofComputation>> running;
    // Every started layout and edit job until it ends: a reset forgets the
    // keys, but the answers still reach their callers.
    std::vector<BackgroundJob> jobs;
    std::int64_t generation = 0;
};

// The canonical JSON of the planner without roof results and layoutReady.
std::string plannerCacheKey(const Json& planner);

// A group list entry of the variants.
struct GroupVariant {
    std::string id;
    Json project;
    std::string name;
};


// The worker's part of a background save: message {project, path, id,
// token, companyId} → answer {saved, revisionInfo}. The reference data
// travel beside the message as an immutable shared value.
using SaveTask = std::function<Json(const Json& message, const Json& referenceData)>;

class WorkspaceController {
public:
    using ListenerId = std::uint64_t;
    using Completion = std::function<void(std::exception_ptr error)>;

    WorkspaceController(Scheduler& scheduler, std::shared_ptr<MainThreadDispatcher> dispatcher);
    ~WorkspaceController();
    WorkspaceController(const WorkspaceController&) = delete;
    WorkspaceController& operator=(const WorkspaceController&) = delete;

    // ---- start-up -------------------------------------------------------
    // Sets the start-up fields; the project stays unset.
    void initialize(Json referenceData, Json fieldDefinitions, Json mapSources, std::filesystem::path supportFolder);

    // ---- change notification --------------------------------------------
    ListenerId addListener(std::function<void()> listener);
    void removeListener(ListenerId id);
    void notifyListeners();

    // ---- fields -----------------------------------------------------------
    const Json& referenceData() const { return *referenceData_; }
    // The same object for background work, shared and never changed.
    const std::shared_ptr<const Json>& sharedReferenceData() const { return referenceData_; }
    const Json& fieldDefinitions() const { return fieldDefinitions_; }
    const Json& mapSources() const { return mapSources_; }
    const std::filesystem::path& supportFolder() const { return supportFolder_; }
    const std::string& publisherKey() const { return publisherKey_; }
    void setPublisherKey(std::string key) { publisherKey_ = std::move(key); }
    ProjectDocumentService& documents();
    Scheduler& scheduler() { return scheduler_; }
    const std::shared_ptr<MainThreadDispatcher>& dispatcher() const { return dispatcher_; }

    const std::optional<ActiveCompany>& company() const { return company_; }
    void setCompany(ActiveCompany company) { company_ = std::move(company); }
    // The open store; throws when none is open.
    ProjectStore& store();
    bool hasStore() const { return store_.isOpen(); }
    void setStore(ProjectStore store) { store_ = std::move(store); }

    // The current project; created on first read when nothing set it.
    Json& project();
    // Replaces the document without saving (start-up, restore).
    void setProject(Json project) { project_ = std::move(project); }
    const std::string& projectId() const { return projectId_; }
    void setProjectId(std::string id) { projectId_ = std::move(id); }
    // True while the open project is the new one a start opened and nothing
    // has changed it yet: a switch to another project drops it.
    bool currentProjectUntouched() const;
    void setCurrentProjectUntouched(bool untouched);

    const Json& catalog() const { return catalog_; }
    void setCatalog(Json catalog) {
        catalog_ = std::move(catalog);
        ++catalogGeneration_;
    }
    // Raised by every setCatalog: screens keep what they built from one
    // in-memory catalog until it changes.
    std::uint64_t catalogGeneration() const { return catalogGeneration_; }

    const Json& companyProfile() const { return companyProfile_; }
    // A fresh copy, so that no project shares its installer with another.
    Json currentCompanyProfile() const { return companyProfile_; }
    // Validates and takes the profile; documents made from now on carry it.
    void setCompanyProfile(const Json& profile);

    const std::string& status() const { return status_; }
    void setStatus(std::string status) { status_ = std::move(status); }

    std::int64_t editRevision() const { return editRevision_; }
    std::int64_t calculationRevision() const { return calculationRevision_; }
    std::int64_t variantRevision() const { return variantRevision_; }
    std::int64_t companyRevision() const { return companyRevision_; }
    void raiseEditRevision() { ++editRevision_; }
    void raiseCalculationRevision() { ++calculationRevision_; }
    void raiseVariantRevision() { ++variantRevision_; }
    void raiseCompanyRevision() { ++companyRevision_; }

    // Fields kept for the neighbouring workspaces (calculation, data
    // sheets, variant comparison, catalog screen, backups).
    std::optional<Json> lastResult;
    std::optional<Json> calculationCache;
    // No result, because the last one no longer fits the project's inputs
    // (dropped by an edit, or stored for other inputs).
    bool resultOutdated = false;
    bool calculating = false;
    // The running calculations ("Berechnen"); their answers arrive through
    // the dispatcher while the handle is kept here.
    std::vector<BackgroundJob> calculationJobs;
    bool preparingDatasheets = false;
    std::map<std::string, Json> screenStates;
    // Field path → the id of the project in which a screen holds an entry
    // without storing it (a tick that waits for its value); survives a page
    // change, emptied when another project opens.
    std::map<std::string, Json> heldEntries;
    // Project id → the catalog screen's view state (search, filters,
    // comparison, scroll); lives until the program ends, never stored.
    std::map<std::string, Json> catalogViewStates;
    // The rows of the last variant comparison: replaced as a whole and never
    // changed in place, so an export can tell its list from a newer one.
    std::shared_ptr<const Json> variantResults;
    bool comparingVariants = false;
    // The running variant comparisons; see calculationJobs.
    std::vector<BackgroundJob> variantComparisonJobs;
    bool backupRunning = false;
    std::string backupStatus;
    std::string backupError;
    RoofComputationCache roofCache;

    // Drops the variant comparison rows and raises its generation, so that
    // a running comparison's answer is ignored.
    void dropVariantComparison();

    // ---- changes ----------------------------------------------------------
    // The step after every change of the project: installer, format
    // version, revisions, status, the 450 ms autosave timer, notification.
    void markProjectChanged(bool recalculate = true);
    // Keeps the result snapshot in step with a change that needs no new
    // calculation.
    void refreshResultSnapshotMeta();
    // One value at a dotted path with the dependent-field rules, then
    // markProjectChanged; a failure leaves the project unchanged. The edit
    // check (edit_check.hpp) refuses a value the save would refuse. The
    // value already stored runs no dependent rule.
    void setProjectField(std::string_view path, Json value);
    // A change of a section by an editor: applied to a copy of the project,
    // kept (markProjectChanged) only when the copy passes the edit check;
    // else throws the refusing rule's error and the project stays as it was.
    void commitProjectEdit(const std::function<void(Json&)>& change, bool recalculate = true);

    // ---- roof computation cache --------------------------------------------
    void rememberRoofLayout(const Json& planner);
    void clearRoofComputationCache();

    // ---- site planner ---------------------------------------------------------
    // Stores the planner after a planner edit: remembered in the layout
    // cache when ready, written without roof results, the adopted layout
    // withdrawn, the project marked changed. A planner the planner rules
    // refuse is not stored: their FormatError leaves the project unchanged.
    void storePlannerState(const Json& planner);
    // Turns the ready layout into the plant and stores the project at once:
    // in place of the current one, or as a new variant when a name is
    // given. A refusal leaves everything unchanged.
    void adoptPlannerResult(const Json& planner, const PlannerAdoption& adoption = {},
                            const std::optional<std::string>& variantName = std::nullopt);
    // The planner's undo history of a project, or null.
    std::shared_ptr<PlannerUndoHistory> plannerHistory(const std::string& projectId) const;
    // Keeps the history under the project id; the oldest of two goes first.
    void keepPlannerHistory(const std::string& projectId, std::shared_ptr<PlannerUndoHistory> history);
    std::size_t plannerHistoryCount() const { return plannerHistories_.size(); }

    // ---- saving -------------------------------------------------------------
    // Starts the autosave now (or asks the running one for another pass);
    // done, when given, runs once the loop has stopped.
    void saveProjectSoon(std::function<void()> done = {});
    // Saves now and reports the last autosave error, if any.
    void awaitPendingSave(Completion done);
    // Synchronous save on the main connection; does not notify.
    void saveProjectNow();
    // Opens a document as the current project and stores it at once; the
    // controller changes only after the commit.
    void replaceCurrentProject(const Json& document, std::optional<std::string> id = std::nullopt,
                               std::optional<std::string> deleteProjectId = std::nullopt);
    // After a restore committed the store's new content: takes project, id,
    // catalog and the (validated) company profile, raises the company, edit
    // and calculation revisions, drops the result and the variant comparison
    // rows of the replaced store, clears the roof cache and the screen
    // states, sets the status and notifies. Does not fail.
    void adoptRestoredStore(Json project, std::string projectId, Json catalog, Json companyProfile,
                            std::string status);

    bool saveTimerPending() const { return saveTimer_.pending(); }
    bool saveRunning() const { return runningSave_; }
    bool saveAgainWanted() const { return saveAgain_; }
    std::exception_ptr lastSaveError() const { return lastSaveError_; }
    // The sentence of the last refused save of the open project; empty
    // again once a save succeeds.
    const std::string& saveRefusal() const { return saveRefusal_; }

    // Tests replace the worker's task (for example to hold it at a gate).
    void setSaveTask(SaveTask task) { saveTask_ = std::move(task); }
    void setBackupScheduler(BackupScheduler* scheduler) { backupScheduler_ = scheduler; }

    // ---- variants -------------------------------------------------------------
    std::vector<GroupVariant> listGroupVariants();
    void createVariant(const std::string& name, bool withoutStorage = false,
                       const std::optional<Json>& document = std::nullopt);

    // ---- stored projects ------------------------------------------------------
    // Makes a stored version the open project under a new id.
    void restoreHistoryAsNewProject(std::int64_t versionId);
    // Deletes a stored project, also the open one (then a new one opens).
    void deleteSavedProject(const std::string& projectId);

private:
    void startAutosavePass();
    void finishAutosavePass();
    void applySaveAnswer(const std::string& id, std::int64_t revision, const Json& answer);
    void applySaveFailure(const std::string& id, std::int64_t revision, std::exception_ptr error);
    std::string newSaveToken();
    void scheduleDailyBackup();
    void setSavedStatus();
    // The edit check on edited (the project with the change), then keeps it.
    void keepCheckedEdit(Json edited, bool recalculate);

    Scheduler& scheduler_;
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
    // Ends with the controller; callbacks queued on the dispatcher check it.
    std::shared_ptr<WorkspaceController*> self_;

    std::shared_ptr<const Json> referenceData_;
    Json fieldDefinitions_ = Json::array();
    Json mapSources_ = Json::array();
    std::filesystem::path supportFolder_;
    std::string publisherKey_;
    std::optional<ProjectDocumentService> documents_;
    std::optional<ActiveCompany> company_;
    ProjectStore store_;
    std::optional<Json> project_;
    Json catalog_;
    std::uint64_t catalogGeneration_ = 0;
    std::int64_t companyRevision_ = 0;
    std::string projectId_;
    bool currentProjectUntouched_ = false;
    // The canonical text of that project as the start opened it.
    std::string untouchedText_;
    std::string status_;
    std::int64_t editRevision_ = 0;
    std::int64_t calculationRevision_ = 0;
    std::int64_t variantRevision_ = 0;
    Json companyProfile_;

    OneShotTimer saveTimer_;
    bool runningSave_ = false;
    bool saveAgain_ = false;
    std::exception_ptr lastSaveError_;
    std::string saveRefusal_;
    std::vector<std::function<void()>> saveWaiters_;
    std::optional<BackgroundJob> saveJob_;
    SaveTask saveTask_;
    std::int64_t lastTokenMicros_ = 0;
    BackupScheduler* backupScheduler_ = nullptr;

    // Project id → the planner's undo history, oldest first.
    std::vector<std::pair<std::string, std::shared_ptr<PlannerUndoHistory>>> plannerHistories_;

    std::map<ListenerId, std::function<void()>> listeners_;
    ListenerId nextListenerId_ = 1;
};

}  // namespace vantero
