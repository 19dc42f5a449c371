#pragma once
// The one way a screen runs a planning study off the main thread: the
// message {kind, input} is copied into a fresh worker that ends with the
// study; its progress is dropped, and the result map or the study's error
// arrives on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

using PlanningResultCallback = std::function<void(Json result)>;

// Starts the study in job and returns at once. The caller's input is never
// changed; onResult or onFailure runs exactly once unless the job is
// cancelled or closed first.
void runPlanningJob(BackgroundJob& job, std::shared_ptr<MainThreadDispatcher> dispatcher, const std::string& kind,
                    Json input, PlanningResultCallback onResult, JobFailureCallback onFailure);

}  // namespace vantero
