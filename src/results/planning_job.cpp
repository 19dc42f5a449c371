#include "results/planning_job.hpp"

#include <utility>

#include "engine/energy/planning_job_dispatch.hpp"

namespace vantero {

void runPlanningJob(BackgroundJob& job, std::shared_ptr<MainThreadDispatcher> dispatcher, const std::string& kind,
                    Json input, PlanningResultCallback onResult, JobFailureCallback onFailure) {
    Json message = Json::object();
    message["kind"] = kind;
    message["input"] = std::move(input);
    runBackgroundJob(
        job, std::move(dispatcher),
        [](const Json& copy, const JobProgress&, const CancellationToken& cancel) -> std::any {
            return planningJobWorkerEntry(copy, [&cancel] { cancel.throwIfCancelled(); });
        },
        std::move(message), nullptr,
        [onResult = std::move(onResult)](std::any value) { onResult(std::any_cast<Json>(std::move(value))); },
        std::move(onFailure));
}

}  // namespace vantero
