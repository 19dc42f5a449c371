// The transfer record of an opened survey, built on the store's thread.
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_transfer.hpp"

namespace vantero {
namespace {

void buildFromWorkingState(SurveySession& session, std::function<void(Json, std::exception_ptr)> done) {
    Json survey = deepCopyJson(session.document());
    // Files no save has stored yet come from the session, the rest from the store.
    SharedSurveyFiles unsaved;
    for (const Json& entry : survey["media"]) {
        const Json& hash = jsonAt(entry, "sha256");
        if (!hash.is_string()) continue;
        const auto it = session.newFiles().find(hash.get<std::string>());
        if (it != session.newFiles().end()) unsaved.insert(*it);
    }
    runOnSurveyStore<Json>(
        session.store(),
        [survey = std::move(survey), unsaved = std::move(unsaved)](SurveyStore& store) {
            validateSurveyDocument(survey);
            SurveyFiles files;
            for (const auto& [hash, bytes] : unsaved) files.emplace(hash, *bytes);
            for (const Json& entry : survey["media"]) {
                const std::string& hash = entry["sha256"].get_ref<const std::string&>();
                if (files.count(hash) == 0) files.emplace(hash, readSurveyFile(store, hash));
            }
            return buildSurveyTransfer(survey, files);
        },
        std::move(done));
}

}  // namespace

void buildSessionTransfer(SurveySession& session, bool ignoreSaveError,
                          std::function<void(Json record, std::exception_ptr error)> done) {
    if (ignoreSaveError) {
        awaitQueuedSurveySaves(session, [session, done = std::move(done)]() mutable {
            buildFromWorkingState(session, std::move(done));
        });
        return;
    }
    awaitSurveySave(session, [session, done = std::move(done)](std::exception_ptr error) mutable {
        if (error) {
            done(Json(), error);
            return;
        }
        buildFromWorkingState(session, std::move(done));
    });
}

}  // namespace vantero
