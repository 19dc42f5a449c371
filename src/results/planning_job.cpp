#include "results/planning_job.hpp"

#include <utility>

#include "engine/energy/planning_job_dispatch.hpp"

namespace vantero {

void runPlanningJob(BackgroundJob& job, std::shared_ptr<MainThreadDispatcher> dispatcher, const std::string& kind,
                    Json input, PlanningResultCallback onResult, JobFailureCallback onFailure) {
    Json message = Json::object();
    message["kind"] = kind;
    message["input"] = std::move(input);
    // The message travels inside the task, which the worker owns alone, so
    // the worker moves it on instead of copying the reference data again.
    runBackgroundJob(
        job, std::move(dispatcher),
        [message = std::move(message)](const Json&, const JobProgress&, const CancellationToken& cancel) mutable
            -> std::any { return planningJobWorkerEntry(std::move(message), [&cancel] { cancel.throwIfCancelled(); }); },
        Json(), nullptr,
        [onResult = std::move(onResult)](std::any value) { onResult(std::any_cast<Json>(std::move(value))); },
        std::move(onFailure));
}

}  // namespace vantero
