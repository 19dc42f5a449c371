/*
 * Stores the open project by two routes that share the pending token in the settings. An autosave
 * pass writes a fresh token and hands a copy of the project to a worker, which commits over its
 * own connection only while that token stands. A synchronous save deletes the token inside its own
 * transaction, so a worker that comes later writes nothing. The id and edit revision noted when a
 * pass starts decide whether its outcome still concerns the shown project. Passes run one at a
 * time, and callers waiting for a save are called after the last one.
 */
#include "workspace/workspace_save.hpp"

#include <sqlite3.h>

#include <any>
#include <stdexcept>

#include "document/clock.hpp"
#include "document/project_document.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/job_failure_text.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/stored_result.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

// ---- store side --------------------------------------------------------------

Json latestRevisionInfo(const ProjectStore& store, std::string_view projectId) {
    // Newest means the highest id, not the latest created text, so the choice does not hang on the
    // clock. The column indexes below follow the order of this SELECT list.
    Statement st(store.connection(),
                 "SELECT id,project_id,name,created,reason FROM project_history WHERE project_id=? "
                 "ORDER BY id DESC LIMIT 1");
    st.bind(1, projectId);
    if (!st.step()) return nullptr;
    Json row = Json::object();
    row["id"] = st.int64(0);
    row["project_id"] = st.text(1);
    row["name"] = st.text(2);
    row["created"] = st.text(3);
    row["reason"] = st.text(4);
    return row;
}

bool storeProjectIfCurrent(const ProjectStore& store, std::string_view token, std::string_view id,
                           std::string_view projectText, std::string_view customerName) {
    // The write lock is taken before the token is read, so test and write
    // are one step against the main connection.
    WriteTransaction tx(store.connection());
    // No token means a synchronous save or an earlier commit removed it; a different one means a
    // newer pass replaced it. Either way this text is out of date.
    const auto storedToken = readSetting(store, kPendingSaveSetting);
    if (!storedToken || *storedToken != token) {
        tx.rollback();
        return false;
    }
    // An unset currentProject lets the write through, so a store that never had one can take its
    // first project.
    const auto current = readSetting(store, kCurrentProjectSetting);
    if (current && *current != id) {
        tx.rollback();
        return false;
    }
    writeProjectWithHistory(store, id, projectText, customerName);
    writeSetting(store, kCurrentProjectSetting, id);
    // The token is used up in the same commit, so a second run with it would write nothing.
    deleteSetting(store, kPendingSaveSetting);
    tx.commit();
    return true;
}

Json saveProjectInBackground(const Json& message, const Json& referenceData) {
    const Json& project = jsonAt(message, "project");
    const ProjectDocumentService documents(referenceData, Json::object());
    // Validation and serialising come before the store is opened, so a bad document fails without
    // touching the file.
    documents.validateProjectDocument(project, false);
    const std::string text = writeJson(project);
    const Json& customerName = readValueAtPath(project, "meta.customerName");
    if (!customerName.is_string()) throw FormatError("meta.customerName: Text erforderlich.");

    // The worker's own connection; it closes on every path, on this thread.
    ProjectStore store = openProjectStore(jsonAt(message, "path").get<std::string>(), false);
    const auto companyId = readSetting(store, kCompanyIdSetting);
    // A store without a company id is refused as well, not only one with a different id.
    requireCondition(companyId && textIs(jsonAt(message, "companyId"), *companyId), kCompanySwitched);
    const std::string id = jsonAt(message, "id").get<std::string>();
    const bool saved = storeProjectIfCurrent(store, jsonAt(message, "token").get<std::string>(), id, text,
                                             customerName.get_ref<const std::string&>());
    Json answer = Json::object();
    answer["saved"] = saved;
    // Read after the commit over the same connection, so it shows the history as this save left
    // it.
    if (saved) answer["revisionInfo"] = latestRevisionInfo(store, id);
    closeProjectStore(store);
    return answer;
}

// A savepoint rather than a transaction, because SQLite lets it nest: saveProjectTransaction calls
// this inside its transaction, createVariant twice inside its own savepoint.
void writeProjectSavepoint(const ProjectStore& store, const std::string& id, const Json& project) {
    sqlite3* db = store.connection();
    execSql(db, "SAVEPOINT project_save");
    try {
        writeProjectMap(store, id, project);
        execSql(db, "RELEASE project_save");
    } catch (...) {
        try {
            // ROLLBACK TO undoes the writes but leaves the savepoint open; the RELEASE after it is
            // what closes it.
            execSql(db, "ROLLBACK TO project_save");
            execSql(db, "RELEASE project_save");
        } catch (const SqliteError&) {
            // The original failure is the one to report.
        }
        throw;
    }
}

void saveProjectTransaction(const ProjectStore& store, const std::string& id, const Json& project,
                            const std::optional<std::string>& deleteProjectId) {
    // The deletion runs after the write, so with equal ids it would remove the project just
    // stored.
    requireCondition(!deleteProjectId || *deleteProjectId != id, kSaveDeletesNewProject);
    WriteTransaction tx(store.connection());
    deleteSetting(store, kPendingSaveSetting);
    writeProjectSavepoint(store, id, project);
    writeSetting(store, kCurrentProjectSetting, id);
    if (deleteProjectId) deleteStoredProject(store, *deleteProjectId);
    tx.commit();
}

// ---- controller: autosave --------------------------------------------------------

void WorkspaceController::saveProjectSoon(std::function<void()> done) {
    saveTimer_.cancel();
    if (done) saveWaiters_.push_back(std::move(done));
    // While a pass is pending or running, a request only raises the flag. Three calls during one
    // pass lead to one further pass, not three.
    if (runningSave_) {
        saveAgain_ = true;
        return;
    }
    runningSave_ = true;
    // The loop begins after the current event handler returns.
    std::weak_ptr<WorkspaceController*> self = self_;
    // The weak pointer is checked when the event runs; if the controller is gone by then, the pass
    // is skipped.
    dispatcher_->post([self] {
        if (auto alive = self.lock(); alive && *alive != nullptr) (*alive)->startAutosavePass();
    });
}

std::string WorkspaceController::newSaveToken() {
    // Microseconds in base 36, kept strictly growing so that no two passes
    // share a token even under a clock that stands still.
    std::int64_t micros = activeClock().nowMicros();
    // With 1000 as the last value, a clock still at 1000 gives 1001, and one set back to 900 then
    // gives 1002.
    if (micros <= lastTokenMicros_) micros = lastTokenMicros_ + 1;
    lastTokenMicros_ = micros;
    return base36(static_cast<std::uint64_t>(micros));
}

void WorkspaceController::startAutosavePass() {
    // Cleared before the project is read, so a request made after this point raises it again and
    // gets its own pass.
    saveAgain_ = false;
    lastSaveError_ = nullptr;
    const std::string id = projectId_;
    const std::int64_t revision = editRevision_;
    try {
        const std::string token = newSaveToken();
        // Must be stored before the job starts, since the worker compares its token with this
        // setting.
        writeSetting(store(), kPendingSaveSetting, token);
        Json message = Json::object();
        message["project"] = project();
        message["path"] = store().path();
        message["id"] = id;
        message["token"] = token;
        message["companyId"] = company_ ? company_->id : std::string();

        saveJob_.emplace();
        // The worker gets its own share of the reference data and a copy of the task, so it reads
        // no controller members.
        std::shared_ptr<const Json> referenceData = referenceData_;
        SaveTask task = saveTask_;
        runBackgroundJob(
            *saveJob_, dispatcher_,
            [referenceData, task](const Json& input, const JobProgress&, const CancellationToken&) -> std::any {
                return task(input, *referenceData);
            },
            std::move(message), nullptr,
            [this, id, revision](std::any result) {
                saveJob_.reset();
                try {
                    // An exception while the answer is applied counts as a failed save, so the
                    // pass is still finished and the waiters are not left hanging.
                    applySaveAnswer(id, revision, std::any_cast<Json>(result));
                } catch (...) {
                    applySaveFailure(id, revision, std::current_exception());
                }
                finishAutosavePass();
            },
            [this, id, revision](std::exception_ptr error) {
                saveJob_.reset();
                applySaveFailure(id, revision, error);
                finishAutosavePass();
            });
    } catch (...) {
        // A pass that fails before its job runs ends the same way as one whose job failed.
        saveJob_.reset();
        applySaveFailure(id, revision, std::current_exception());
        finishAutosavePass();
    }
}

void WorkspaceController::applySaveAnswer(const std::string& id, std::int64_t revision, const Json& answer) {
    // Not saved is no error here: the store had moved on, so status and error stay as they are.
    if (jsonAt(answer, "saved") != Json(true)) return;
    // A stored state of the open project: the refusal of an earlier one is over.
    if (projectId_ == id) saveRefusal_.clear();
    // If the pass began at revision 7 and an edit has made it 8, the stored text is no longer what
    // is shown, so the status must not say saved.
    if (projectId_ != id || editRevision_ != revision) return;
    if (lastResult && jsonAt(*lastResult, "project").is_object()) {
        (*lastResult)["project"]["revisionInfo"] = jsonAt(answer, "revisionInfo");
    }
    setSavedStatus();
    scheduleDailyBackup();
    notifyListeners();
}

void WorkspaceController::applySaveFailure(const std::string& id, std::int64_t revision, std::exception_ptr error) {
    // Stands until a save succeeds, also when edits came in meanwhile.
    if (projectId_ == id) saveRefusal_ = jobFailureText(error);
    // A failure that no longer concerns the shown project is dropped.
    if (projectId_ != id || editRevision_ != revision) return;
    // awaitPendingSave hands this on to its caller; the next pass or a synchronous save resets it.
    lastSaveError_ = error;
    status_ = kStatusSaveFailedPrefix + jobFailureText(error);
    notifyListeners();
}

void WorkspaceController::finishAutosavePass() {
    // runningSave_ stays true across the follow-up pass, so saveProjectSoon cannot start a second
    // one beside it, and the waiters keep waiting.
    if (saveAgain_) {
        std::weak_ptr<WorkspaceController*> self = self_;
        dispatcher_->post([self] {
            if (auto alive = self.lock(); alive && *alive != nullptr) (*alive)->startAutosavePass();
        });
        return;
    }
    runningSave_ = false;
    // The list is taken out and runningSave_ lowered first, because a waiter may itself call
    // saveProjectSoon, which adds to saveWaiters_ and must be able to start a new pass.
    auto waiters = std::move(saveWaiters_);
    saveWaiters_.clear();
    for (auto& waiter : waiters) waiter();
}

void WorkspaceController::awaitPendingSave(Completion done) {
    // The error is read when the waiter runs, not when it is queued, so it comes from the last
    // pass.
    saveProjectSoon([this, done = std::move(done)] { done(lastSaveError_); });
}

void WorkspaceController::setSavedStatus() {
    status_ = isPresent(project(), "catalogDraft") ? kStatusDraftSaved : kStatusSaved;
}

void WorkspaceController::scheduleDailyBackup() {
    if (backupScheduler_ != nullptr) backupScheduler_->scheduleDailyBackup(*this);
}

// ---- controller: synchronous saves -------------------------------------------

void WorkspaceController::saveProjectNow() {
    saveTimer_.cancel();
    saveAgain_ = false;
    const Json& current = project();
    documents().validateProjectDocument(current, false);
    saveProjectTransaction(store(), projectId_, current);
    lastSaveError_ = nullptr;
    saveRefusal_.clear();
    if (lastResult && jsonAt(*lastResult, "project").is_object()) {
        (*lastResult)["project"]["revisionInfo"] = latestRevisionInfo(store(), projectId_);
    }
    // A committed save reports success, also when an earlier autosave failed.
    setSavedStatus();
    scheduleDailyBackup();
}

void WorkspaceController::replaceCurrentProject(const Json& document, std::optional<std::string> id,
                                                std::optional<std::string> deleteProjectId) {
    // All preparation happens on a local copy, so an exception up to the commit leaves the open
    // project unchanged.
    Json opened = documents().openProjectDocument(document);
    opened["installer"] = currentCompanyProfile();
    opened = applyCatalogToProject(std::move(opened), catalog_);
    const std::string newId = id ? *id : newShortId();
    // A new id equal to the dropped project's (a clock that stood still)
    // takes over its row: nothing is left to delete.
    if (!id && deleteProjectId == newId) deleteProjectId.reset();
    saveProjectTransaction(store(), newId, opened, deleteProjectId);

    // Only after the commit.
    saveTimer_.cancel();
    project_ = std::move(opened);
    variantResults.reset();
    ++variantRevision_;
    comparingVariants = false;
    // Held entries belong to the project they were made in.
    if (!id || newId != projectId_) heldEntries.clear();
    projectId_ = newId;
    currentProjectUntouched_ = false;
    saveRefusal_.clear();
    lastResult.reset();
    // Raised even when the id stays the same, so an autosave begun before the replacement cannot
    // report on the new document.
    ++editRevision_;
    ++calculationRevision_;
    // A reopened project shows its last result again while it still fits.
    adoptStoredResult(*this);
    status_ = kStatusSaved;
    notifyListeners();
}

void WorkspaceController::dropVariantComparison() {
    variantResults.reset();
    ++variantRevision_;
    comparingVariants = false;
}

}  // namespace vantero
