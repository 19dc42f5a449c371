#pragma once
// One survey opened for editing: the working copy, the save queue and the
// save state the walkthrough shows. Everything here runs on the main
// thread; each save runs on the store's worker thread, strictly after the
// one before, with the document and new files as they were when queued
// and the revision the previous save produced.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "document/json.hpp"
#include "site_survey/survey_store.hpp"
#include "site_survey/survey_store_worker.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

inline constexpr const char* kSurveyNotSavedPrefix = "Nicht gespeichert: ";

// The failure of awaitSurveySave; what() is the session's save error text.
class SurveySaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Originals held by the session: shared and never changed, so a snapshot
// per queued save copies no bytes.
using SharedSurveyFiles = std::map<std::string, std::shared_ptr<const std::string>>;

// Called on the main thread; null error on success.
using SurveyDone = std::function<void(std::exception_ptr error)>;

namespace detail {
struct SurveySessionState;
}

// A handle; copies share one session.
class SurveySession {
public:
    using ListenerId = std::uint64_t;

    // Nothing is read or written yet.
    SurveySession(std::shared_ptr<SurveyStoreWorker> store, SurveyTemplate surveyTemplate, StoredSurvey stored);

    // The working copy the screens read and change (a deep copy of the
    // stored document, made at first use).
    Json& document();
    const Json& document() const;
    // The record as last stored.
    const StoredSurvey& stored() const;
    const SurveyTemplate& surveyTemplate() const;
    SurveyStoreWorker& store() const;
    int pendingSaves() const;
    // kSurveyNotSavedPrefix and the error of the last failed save; empty
    // after a successful one.
    const std::string& saveError() const;
    // Originals in the document that no save has stored yet.
    const SharedSurveyFiles& newFiles() const;
    bool disposed() const;

    // Notified whenever the pending count or the save error changes.
    ListenerId addListener(std::function<void()> listener);
    void removeListener(ListenerId id);

private:
    friend struct SurveySessionAccess;
    std::shared_ptr<detail::SurveySessionState> state_;
};

// Queues a save of the working document as it is now, with these new
// files. Unless keepStatus, a "ready" survey turns back to "draft". done
// gets that save's outcome; a failure also becomes the save error.
void queueSurveySave(SurveySession& session, bool keepStatus = false, SurveyFiles files = {}, SurveyDone done = {});
// After every save queued so far: done with SurveySaveError while the save
// error is set, else with no error.
void awaitSurveySave(SurveySession& session, SurveyDone done);
// After every save queued so far, whatever their outcome.
void awaitQueuedSurveySaves(SurveySession& session, std::function<void()> done);
// The stored record's syncedHash equals the stored document's hash, no save
// is pending and the save error is empty.
bool isSurveyTransferred(const SurveySession& session);
// Appends a roof sheet and saves; done gets its id once stored. Throws
// "Höchstens 30 Dachblätter." at once, changing nothing, when 30 exist.
void addRoofSheet(SurveySession& session, std::function<void(std::string id, std::exception_ptr error)> done);
// After the queued saves: the working survey gets a new id with
// copiedFrom set and is stored as a new record (revisions 0, no syncedHash).
void saveSurveyAsNew(SurveySession& session, SurveyDone done = {});
// Drops the listeners; later saves still run but notify nobody.
void disposeSurveyController(SurveySession& session);

// The walkthrough's save status line.
std::string surveySaveStatusText(const SurveySession& session);

}  // namespace vantero
