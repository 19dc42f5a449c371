/*
 * Keeps an editable survey next to its last stored record and writes changes to the store one save
 * at a time. queueSurveySave snapshots the document and files into a queue, startNextSave hands
 * the front entry to the store worker, and finishSave takes over the result, starts the next save
 * and informs listeners and waiters. The state is shared by pointer, so a running save keeps it
 * alive even after the session object is gone.
 */
#include "site_survey/survey_session.hpp"

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "document/clock.hpp"
#include "site_survey/survey_document.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

namespace detail {

struct QueuedSurveySave {
    // Deep copy made when the save was queued, so later edits do not reach it.
    Json document;
    SharedSurveyFiles files;
    SurveyDone done;
    // Waiters for everything queued up to and including this save.
    std::vector<std::function<void()>> after;
};

struct SurveySessionState {
    std::shared_ptr<SurveyStoreWorker> store;
    SurveyTemplate surveyTemplate;
    // The record as last saved. Its revisions go into the next save, and only a successful save or
    // saveSurveyAsNew replaces it.
    StoredSurvey stored;
    // Working copy, empty until first asked for. It is never reset, so a reference from working()
    // stays valid as long as the state lives.
    std::optional<Json> document;
    // Raised when a save is queued and lowered when it finishes, whether it succeeded or not.
    int pending = 0;
    // Files no successful save has confirmed yet, by hash. Each new save carries all of them.
    SharedSurveyFiles newFiles;
    // Text of the last failure; it stays until a save succeeds.
    std::string saveError;
    bool disposed = false;
    std::map<SurveySession::ListenerId, std::function<void()>> listeners;
    SurveySession::ListenerId nextListenerId = 1;
    // Unfinished saves in queuing order; the front one runs while running.
    std::deque<QueuedSurveySave> queue;
    bool running = false;
    // surveyDocumentHash of stored.document, computed when first needed.
    mutable std::optional<std::string> storedHash;

    Json& working() {
        if (!document) document = deepCopyJson(stored.document);
        return *document;
    }
};

}  // namespace detail

using State = detail::SurveySessionState;

// Gives the functions below the shared pointer itself, which they copy into callbacks to keep the
// state alive.
struct SurveySessionAccess {
    static const std::shared_ptr<State>& state(const SurveySession& session) { return session.state_; }
};

namespace {

// Needs a non-null error, because rethrowing a null exception_ptr is undefined. finishSave calls
// it only in its error branch.
std::string failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return kJobEndedUnexpectedly;
    }
}

void notify(State& s) {
    if (s.disposed) return;
    // A listener may add or remove listeners.
    const auto listeners = s.listeners;
    // Works on the copy, so a listener removed during this round is still called once more and a
    // new one waits for the next round.
    for (const auto& [id, listener] : listeners) {
        if (listener) listener();
    }
}

// Declared early because finishSave and startNextSave call each other.
void startNextSave(const std::shared_ptr<State>& s);

void finishSave(const std::shared_ptr<State>& s, const std::vector<std::string>& snapshotKeys, StoredSurvey result,
                std::exception_ptr error) {
    // Moved out before the pop, since done and the waiters are called at the very end.
    detail::QueuedSurveySave save = std::move(s->queue.front());
    s->queue.pop_front();
    // Must be cleared before startNextSave below, which returns at once while a save is running.
    s->running = false;
    if (!error) {
        s->stored = std::move(result);
        s->storedHash.reset();
        // Only the keys this save carried are dropped; files added meanwhile under other keys wait
        // for their own save.
        for (const std::string& key : snapshotKeys) s->newFiles.erase(key);
        s->saveError.clear();
    } else {
        // The stored record and the new files stay, so the next save tries
        // again with everything not yet stored.
        s->saveError = kSurveyNotSavedPrefix + failureText(error);
    }
    --s->pending;
    // Comes after stored is updated, so the next save gets the new revision, and before the
    // callbacks, which may queue more work. The caller's done runs ahead of the waiters.
    startNextSave(s);
    notify(*s);
    if (save.done) save.done(error);
    for (auto& waiter : save.after) waiter();
}

void startNextSave(const std::shared_ptr<State>& s) {
    if (s->running || s->queue.empty()) return;
    s->running = true;
    // The entry stays at the front although its document and files are moved out: its done and
    // after are still needed, and whenQueueDrained may add waiters to it meanwhile.
    detail::QueuedSurveySave& save = s->queue.front();
    // The revision is read now, so each save carries what the one before produced.
    StoredSurvey record{std::move(save.document), s->stored.localRevision, s->stored.remoteRevision,
                        s->stored.syncedHash};
    // Collected before the files move into the job, because finishSave needs the keys afterwards.
    std::vector<std::string> keys;
    for (const auto& entry : save.files) keys.push_back(entry.first);
    runOnSurveyStore<StoredSurvey>(
        *s->store,
        [record = std::move(record), shared = std::move(save.files)](SurveyStore& store) {
            SurveyFiles files;  // copied here, off the main thread
            for (const auto& [hash, bytes] : shared) files.emplace(hash, *bytes);
            return saveSurvey(store, record, files);
        },
        [s, keys = std::move(keys)](StoredSurvey result, std::exception_ptr error) {
            finishSave(s, keys, std::move(result), error);
        });
}

// Waits for the saves queued so far, not for later ones. With an empty queue the callback goes
// through the dispatcher instead of being called directly.
void whenQueueDrained(const std::shared_ptr<State>& s, std::function<void()> done) {
    if (s->queue.empty()) {
        s->store->dispatcher()->post(std::move(done));
    } else {
        s->queue.back().after.push_back(std::move(done));
    }
}

}  // namespace

SurveySession::SurveySession(std::shared_ptr<SurveyStoreWorker> store, SurveyTemplate surveyTemplate,
                             StoredSurvey stored)
    : state_(std::make_shared<State>()) {
    state_->store = std::move(store);
    state_->surveyTemplate = std::move(surveyTemplate);
    state_->stored = std::move(stored);
}

Json& SurveySession::document() { return state_->working(); }
const Json& SurveySession::document() const { return state_->working(); }
const StoredSurvey& SurveySession::stored() const { return state_->stored; }
const SurveyTemplate& SurveySession::surveyTemplate() const { return state_->surveyTemplate; }
SurveyStoreWorker& SurveySession::store() const { return *state_->store; }
int SurveySession::pendingSaves() const { return state_->pending; }
const std::string& SurveySession::saveError() const { return state_->saveError; }
const SharedSurveyFiles& SurveySession::newFiles() const { return state_->newFiles; }
bool SurveySession::disposed() const { return state_->disposed; }

// After disposal an id is still handed out, but the listener is not kept.
SurveySession::ListenerId SurveySession::addListener(std::function<void()> listener) {
    const ListenerId id = state_->nextListenerId++;
    if (!state_->disposed) state_->listeners.emplace(id, std::move(listener));
    return id;
}

void SurveySession::removeListener(ListenerId id) { state_->listeners.erase(id); }

void queueSurveySave(SurveySession& session, bool keepStatus, SurveyFiles files, SurveyDone done) {
    const auto& s = SurveySessionAccess::state(session);
    Json& document = s->working();
    // An edit takes a finished survey back to draft unless the caller asks to keep the status.
    if (!keepStatus && textIs(jsonAt(document, "status"), "ready")) document["status"] = "draft";
    for (auto& [hash, bytes] : files) s->newFiles[hash] = std::make_shared<const std::string>(std::move(bytes));
    // Holds the new files and those left from unfinished or failed saves. Only pointers are
    // copied; the bytes are shared and const.
    SharedSurveyFiles snapshot = s->newFiles;
    document["updatedAt"] = utcNowIso();
    // updatedAt is set just before, so that the snapshot contains it.
    s->queue.push_back({deepCopyJson(document), std::move(snapshot), std::move(done), {}});
    ++s->pending;
    notify(*s);
    startNextSave(s);
}

void awaitQueuedSurveySaves(SurveySession& session, std::function<void()> done) {
    whenQueueDrained(SurveySessionAccess::state(session), std::move(done));
}

void awaitSurveySave(SurveySession& session, SurveyDone done) {
    const auto& s = SurveySessionAccess::state(session);
    // saveError is read when the waiter runs. An earlier failure followed by a successful save
    // therefore counts as success, while an old error with nothing queued is reported again.
    whenQueueDrained(s, [s, done = std::move(done)] {
        if (!done) return;
        if (s->saveError.empty()) {
            done(nullptr);
        } else {
            done(std::make_exception_ptr(SurveySaveError(s->saveError)));
        }
    });
}

bool isSurveyTransferred(const SurveySession& session) {
    const auto& s = SurveySessionAccess::state(session);
    if (s->pending > 0 || !s->saveError.empty() || s->stored.syncedHash.empty()) return false;
    // The hash is computed at most once per stored record. It covers the stored document, so edits
    // in the working copy count only after a save.
    if (!s->storedHash) s->storedHash = surveyDocumentHash(s->stored.document);
    return *s->storedHash == s->stored.syncedHash;
}

void addRoofSheet(SurveySession& session, std::function<void(std::string id, std::exception_ptr error)> done) {
    Json& document = session.document();
    Json& roofs = document["roofs"];
    // Checked before anything is appended: 29 sheets allow one more, 30 do not.
    requireCondition(roofs.is_array() && roofs.size() < 30, "Höchstens 30 Dachblätter.");
    std::string id = newSurveyId();
    roofs.push_back(Json::object({{"id", id}, {"answers", Json::object()}}));
    // The sheet stays in the working copy when the save fails, and a later save includes it; done
    // then gets an empty id with the error.
    queueSurveySave(session, false, {}, [id, done = std::move(done)](std::exception_ptr error) {
        if (done) done(error ? std::string() : id, error);
    });
}

void saveSurveyAsNew(SurveySession& session, SurveyDone done) {
    const auto& s = SurveySessionAccess::state(session);
    // Waits first, because finishSave of an earlier save would put the old record back into
    // stored. The captured session copy shares the same state.
    whenQueueDrained(s, [session, done = std::move(done)]() mutable {
        const auto& state = SurveySessionAccess::state(session);
        Json& document = state->working();
        // Has to precede the new id, which overwrites the value copied here.
        document["copiedFrom"] = document["id"];
        document["id"] = newSurveyId();
        // Set before queueing, because startNextSave takes the revisions from stored; the copy
        // starts at 0 for both.
        state->stored = StoredSurvey{deepCopyJson(document), 0, 0, ""};
        state->storedHash.reset();
        queueSurveySave(session, false, {}, std::move(done));
    });
}

// Silences listeners only. Queued saves still run and their done callbacks are still called.
void disposeSurveyController(SurveySession& session) {
    const auto& s = SurveySessionAccess::state(session);
    s->disposed = true;
    s->listeners.clear();
}

std::string surveySaveStatusText(const SurveySession& session) {
    // The error comes first, so it remains visible while a retry is pending, until that save
    // succeeds.
    if (!session.saveError().empty()) return session.saveError();
    if (session.pendingSaves() > 0) return "Wird lokal gespeichert …";
    if (isSurveyTransferred(session)) return "Lokal gespeichert · ans Büro übertragen";
    return "Lokal gespeichert · noch nicht ans Büro übertragen";
}

}  // namespace vantero
