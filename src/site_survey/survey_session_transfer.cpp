// The transfer record of an opened survey, built on the store's thread.
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_transfer.hpp"

namespace vantero {
namespace {

// finish turns the survey and its originals into the answer, on the
// store's thread.
template <typename T>
void runOnWorkingState(SurveySession& session, std::function<T(const Json&, const SurveyFiles&)> finish,
                       std::function<void(T, std::exception_ptr)> done) {
    // The copy is taken here on the main thread, so edits made to the working copy while the
    // worker runs cannot reach it.
    Json survey = deepCopyJson(session.document());
    // Files no save has stored yet come from the session, the rest from the store.
    SharedSurveyFiles unsaved;
    for (const Json& entry : survey["media"]) {
        const Json& hash = jsonAt(entry, "sha256");
        // The document is validated only later, on the worker, so an entry whose hash is not text
        // is passed over here rather than read.
        if (!hash.is_string()) continue;
        const auto it = session.newFiles().find(hash.get<std::string>());
        // Copies the shared pointer, not the bytes, and only for originals the document still
        // refers to.
        if (it != session.newFiles().end()) unsaved.insert(*it);
    }
    runOnSurveyStore<T>(
        session.store(),
        [survey = std::move(survey), unsaved = std::move(unsaved), finish = std::move(finish)](SurveyStore& store) {
            // Must run before the loop below, which reads each sha256 as a string without testing
            // it.
            validateSurveyDocument(survey);
            SurveyFiles files;
            for (const auto& [hash, bytes] : unsaved) files.emplace(hash, *bytes);
            for (const Json& entry : survey["media"]) {
                const std::string& hash = entry["sha256"].get_ref<const std::string&>();
                // Two media entries with the same hash read the store once. readSurveyFile throws
                // for a missing or damaged original, and that ends the whole run with an error.
                if (files.count(hash) == 0) files.emplace(hash, readSurveyFile(store, hash));
            }
            return finish(survey, files);
        },
        std::move(done));
}

// The working state is copied when the wait ends, not when this is called, so edits made during
// the wait are included. ignoreSaveError picks the wait: true goes on after a failed save, false
// hands the save error to done with a default T and builds nothing.
template <typename T>
void runAfterSaves(SurveySession& session, bool ignoreSaveError,
                   std::function<T(const Json&, const SurveyFiles&)> finish,
                   std::function<void(T, std::exception_ptr)> done) {
    if (ignoreSaveError) {
        // Captures the handle by value, which keeps the shared session state alive until the
        // callback has run.
        awaitQueuedSurveySaves(session, [session, finish = std::move(finish), done = std::move(done)]() mutable {
            runOnWorkingState<T>(session, std::move(finish), std::move(done));
        });
        return;
    }
    awaitSurveySave(session, [session, finish = std::move(finish), done = std::move(done)](
                                 std::exception_ptr error) mutable {
        if (error) {
            done(T{}, error);
            return;
        }
        runOnWorkingState<T>(session, std::move(finish), std::move(done));
    });
}

}  // namespace

void buildSessionTransfer(SurveySession& session, bool ignoreSaveError,
                          std::function<void(Json record, std::exception_ptr error)> done) {
    runAfterSaves<Json>(session, ignoreSaveError, buildSurveyTransfer, std::move(done));
}

// Sends the freshly built record through its text form and the reader's checks, so done gets the
// content as a recipient would decode it.
void readBackSessionTransfer(SurveySession& session,
                             std::function<void(SurveyTransferContent, std::exception_ptr)> done) {
    runAfterSaves<SurveyTransferContent>(
        session, false,
        [](const Json& survey, const SurveyFiles& files) {
            return readSurveyTransfer(writeJson(buildSurveyTransfer(survey, files)));
        },
        std::move(done));
}

}  // namespace vantero
