// The survey PDF from an open session: the pending save, the verified
// originals from the store thread, the photos prepared in a background job
// and the pages put together on the main thread.
#include "site_survey/survey_pdf.hpp"

#include <set>

#include "workspace/background_job.hpp"

namespace vantero {

namespace detail {

// Shared by the handle and the callbacks of each stage. Once finished is set, a stage that reports
// late finds it and stops, so no stage has to be recalled.
struct SurveyPdfBuildState {
    SurveyPdfDone done;
    SurveyPdfProgress progress;
    BackgroundJob job;
    bool finished = false;
};

}  // namespace detail

struct SurveyPdfBuildAccess {
    static std::shared_ptr<detail::SurveyPdfBuildState>& state(SurveyPdfBuild& build) { return build.state_; }
};

namespace {

using State = detail::SurveyPdfBuildState;
using Originals = std::map<std::string, std::string>;

// The single exit of a build. The flag is set before done runs, so a done that cancels the build
// or otherwise leads back here returns at the first line. Clearing progress releases what it
// captured and silences labels still on their way.
void finish(State& state, std::string pdf, std::exception_ptr error) {
    if (state.finished) return;
    state.finished = true;
    SurveyPdfDone done = std::move(state.done);
    state.progress = nullptr;
    if (done) done(std::move(pdf), std::move(error));
}

bool isPhotoMime(const Json& mime) {
    return textIs(mime, "image/jpeg") || textIs(mime, "image/png") || textIs(mime, "image/webp");
}

// Worker side: each photo once, the cancellation checked before each.
std::any preparePhotos(const std::shared_ptr<const Originals>& originals, const std::vector<std::string>& hashes,
                       const JobProgress& progress, const CancellationToken& cancel) {
    auto prepared = std::make_shared<PreparedSurveyPhotos>();
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        cancel.throwIfCancelled();
        progress(Json::object({{"label", "Fotos werden vorbereitet: " + std::to_string(i + 1) + " von " +
                                             std::to_string(hashes.size())}}));
        // A hash without bytes gets no entry in the result; the page for it then shows the
        // no-preview sentence.
        const auto found = originals->find(hashes[i]);
        if (found == originals->end()) continue;
        (*prepared)[hashes[i]] = prepareSurveyPdfPhoto(found->second);
    }
    // The result travels as std::any, and any_cast matches the exact type: without the const here
    // the cast in preparePages would throw.
    return std::shared_ptr<const PreparedSurveyPhotos>(std::move(prepared));
}

// Last stage: picks the photo hashes from the document copy, prepares them on the worker and
// assembles the pages in the job's result callback.
void preparePages(const std::shared_ptr<State>& state, std::shared_ptr<MainThreadDispatcher> dispatcher,
                  std::shared_ptr<const SurveyTemplate> surveyTemplate, std::shared_ptr<const Json> document,
                  std::shared_ptr<const Originals> originals) {
    std::vector<std::string> hashes = surveyPdfPhotoHashes(*document);
    JobTask task = [originals = std::move(originals), hashes = std::move(hashes)](
                       const Json&, const JobProgress& progress, const CancellationToken& cancel) {
        return preparePhotos(originals, hashes, progress, cancel);
    };
    // Progress holds the state weakly, so a label does not keep a dropped build alive. The two end
    // callbacks hold it strongly, because they must still reach done.
    std::weak_ptr<State> weak = state;
    runBackgroundJob(
        state->job, std::move(dispatcher), std::move(task), Json::object(),
        [weak](const Json& value) {
            auto held = weak.lock();
            if (!held || held->finished || !held->progress) return;
            const Json& label = jsonAt(value, "label");
            if (label.is_string()) held->progress(label.get<std::string>());
        },
        [state, surveyTemplate, document](std::any result) {
            if (state->finished) return;
            auto photos = std::any_cast<std::shared_ptr<const PreparedSurveyPhotos>>(std::move(result));
            std::string pdf;
            try {
                // Only the assembly lies inside the try. done runs after it, so an exception
                // thrown by done is not mistaken for an assembly error and reported a second time.
                pdf = assembleSurveyPdf(*surveyTemplate, *document, *photos);
            } catch (...) {
                finish(*state, {}, std::current_exception());
                return;
            }
            finish(*state, std::move(pdf), nullptr);
        },
        [state](std::exception_ptr error) { finish(*state, {}, std::move(error)); });
}

}  // namespace

// A default-constructed handle has no state and counts as finished.
bool SurveyPdfBuild::finished() const { return !state_ || state_->finished; }

std::vector<std::string> surveyMediaHashes(const Json& document) {
    std::vector<std::string> hashes;
    std::set<std::string> seen;
    const Json& media = jsonAt(document, "media");
    if (!media.is_array()) return hashes;
    for (const Json& entry : media) {
        const Json& hash = jsonAt(entry, "sha256");
        // The set decides, the vector keeps the order: entries a, b, a give a, b. Entries whose
        // hash is no string are skipped.
        if (hash.is_string() && seen.insert(hash.get<std::string>()).second) hashes.push_back(hash.get<std::string>());
    }
    return hashes;
}

std::vector<std::string> surveyPdfPhotoHashes(const Json& document) {
    std::vector<std::string> hashes;
    std::set<std::string> seen;
    const Json& media = jsonAt(document, "media");
    if (!media.is_array()) return hashes;
    for (const Json& entry : media) {
        const Json& hash = jsonAt(entry, "sha256");
        // The type is tested before the hash is marked as seen. If the same hash is listed first
        // as a PDF and then as a PNG, the second entry still adds it.
        if (hash.is_string() && isPhotoMime(jsonAt(entry, "mime")) && seen.insert(hash.get<std::string>()).second)
            hashes.push_back(hash.get<std::string>());
    }
    return hashes;
}

// Runs in stages, each started by the callback of the one before: wait for the save, read the
// originals on the store, prepare the photos, assemble. Each callback first checks finished, so a
// cancelled build starts no further stage.
SurveyPdfBuild buildSurveyPdf(SurveySession& session, SurveyPdfDone done, SurveyPdfProgress progress) {
    SurveyPdfBuild build;
    auto state = std::make_shared<State>();
    state->done = std::move(done);
    state->progress = std::move(progress);
    // Linked before the wait begins, so the handle is valid whichever way the first callback is
    // timed.
    SurveyPdfBuildAccess::state(build) = state;
    // The callback keeps its own session object, since the reference parameter may be gone by the
    // time the save completes.
    SurveySession held = session;
    awaitSurveySave(held, [state, held](std::exception_ptr error) mutable {
        if (state->finished) return;
        if (error) {
            finish(*state, {}, std::move(error));
            return;
        }
        // Every later step reads this copy; edits made meanwhile do not count.
        auto document = std::make_shared<const Json>(held.document());
        auto surveyTemplate = std::make_shared<const SurveyTemplate>(held.surveyTemplate());
        std::vector<std::string> hashes = surveyMediaHashes(*document);
        auto dispatcher = held.store().dispatcher();
        runOnSurveyStore<std::shared_ptr<const Originals>>(
            held.store(),
            [hashes](SurveyStore& store) {
                auto originals = std::make_shared<Originals>();
                // Reads all listed originals, not just photos: the attachment pages name every
                // file with its hash. An exception ends the loop and arrives as error in the
                // callback below.
                for (const std::string& hash : hashes) (*originals)[hash] = readSurveyFile(store, hash);
                return std::shared_ptr<const Originals>(std::move(originals));
            },
            [state, dispatcher, surveyTemplate, document](std::shared_ptr<const Originals> originals,
                                                          std::exception_ptr error) {
                if (state->finished) return;
                if (error) {
                    finish(*state, {}, std::move(error));
                    return;
                }
                preparePages(state, dispatcher, surveyTemplate, document, std::move(originals));
            });
    });
    return build;
}

// Does nothing for an empty handle or a finished build, so repeated calls are harmless.
void cancelSurveyPdf(SurveyPdfBuild& build) {
    auto& state = SurveyPdfBuildAccess::state(build);
    if (!state || state->finished) return;
    if (state->job.hasWorker() && !state->job.closed()) {
        // Fails the job at once, which finishes the build.
        cancelBackgroundJob(state->job);
    }
    // Ends a build still waiting for the save or the store, where no job exists to fail. After the
    // job branch it has no effect if the job's error callback has already finished the build.
    finish(*state, {}, std::make_exception_ptr(BackgroundJobCancelled()));
}

}  // namespace vantero
