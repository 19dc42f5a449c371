/*
 * Runs example calculations in the background and holds what the screen shows of them.
 * computeExampleProject resets the visible state, reports the change and starts a job; the job's
 * end stores results or an error sentence and reports again. An answer counts only while life_
 * exists and its run number is still the current one.
 */
#include "presentation/presentation_mode_state.hpp"

#include <algorithm>

#include "document/error_sentence.hpp"
#include "presentation/example_projects.hpp"

namespace vantero {

PresentationModeState::PresentationModeState(std::shared_ptr<MainThreadDispatcher> dispatcher, Json referenceData,
                                             std::function<void()> changed, Task task)
    : dispatcher_(std::move(dispatcher)),
      referenceData_(std::move(referenceData)),
      changed_(std::move(changed)),
      task_(task ? std::move(task) : Task(runExampleCalculation)) {
    // Calls changed_ while the object is still being constructed, so the callback must not rely on
    // its owner already holding it.
    computeExampleProject(0);
}

PresentationModeState::~PresentationModeState() {
    // Released before the cancel, so an answer arriving from then on finds the token expired.
    life_.reset();
    cancelBackgroundJob(job_);
}

void PresentationModeState::computeExampleProject(int index) {
    const int run = ++runCounter_;
    exampleIndex_ = index;
    loading_ = true;
    results_.reset();
    errorText_.clear();
    step_ = 0;
    if (changed_) changed_();
    std::weak_ptr<int> life = life_;
    auto finished = [this, life, run](Json* results, std::string error) {
        // The token is tested first because runCounter_ is a member and may be read only while the
        // object exists.
        if (life.expired() || run != runCounter_) return;
        if (results) results_ = std::move(*results);
        errorText_ = std::move(error);
        loading_ = false;
        if (changed_) changed_();
    };
    Json input = Json::object({{"data", referenceData_}, {"index", index}});
    cancelBackgroundJob(job_);
    job_ = BackgroundJob();
    try {
        runBackgroundJob(
            job_, dispatcher_,
            [task = task_](const Json& message, const JobProgress&, const CancellationToken&) -> std::any {
                // Works on a copy of task_, so the worker does not reach into this object.
                return task(message);
            },
            std::move(input), nullptr,
            [finished](std::any value) {
                Json results = std::any_cast<Json>(std::move(value));
                finished(&results, "");
            },
            [finished](std::exception_ptr error) { finished(nullptr, errorSentence(error)); });
    } catch (...) {
        // A failed start ends on the same path as a failed job, so loading_ is cleared here too.
        finished(nullptr, errorSentence(std::current_exception()));
    }
}

void PresentationModeState::setStep(int step) {
    // With five steps, 7 becomes 4 and -1 becomes 0.
    step_ = std::clamp(step, 0, kPresentationStepCount - 1);
    if (changed_) changed_();
}

void PresentationModeState::setExporting(bool exporting) {
    exporting_ = exporting;
    if (changed_) changed_();
}

}  // namespace vantero
