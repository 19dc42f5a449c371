/*
 * Runs one blocking client operation as a background job and returns the client, result and
 * failure together as one outcome. start() moves the client into the job's task, the task moves it
 * on into the outcome, and the completion callback gives it to the caller. The cancel flag is the
 * one thing both threads keep sharing, since start() takes it from the client before handing that
 * over.
 */
#include "handover/json_client_call.hpp"

#include <stdexcept>

#include "handover/json_api_client.hpp"

namespace vantero {

namespace {

// The outcome as the job's result: the client travels inside it.
struct Carried {
    std::shared_ptr<JsonClientOutcome> outcome;
};

}  // namespace

void JsonClientCall::start(std::shared_ptr<MainThreadDispatcher> dispatcher, std::shared_ptr<JsonApiClient> client,
                           JsonClientOperation operation, std::function<void(JsonClientOutcome)> done) {
    if (running()) throw std::logic_error("JsonClientCall: a call is already running");
    // The parameter is itself one reference, so a caller that copied its pointer instead of moving
    // it arrives with a count of 2 and is refused.
    if (!client || client.use_count() != 1) throw std::logic_error("JsonClientCall: the client must be handed over");
    job_ = BackgroundJob();
    cancelFlag_ = client->cancelFlag();
    // The flag belongs to the client and outlives a call, so one left set by an earlier cancel()
    // would otherwise still be set for this operation.
    cancelFlag_->store(false);
    auto task = [client = std::move(client), operation = std::move(operation)](
                    const Json&, const JobProgress&, const CancellationToken&) mutable -> std::any {
        auto outcome = std::make_shared<JsonClientOutcome>();
        try {
            outcome->result = operation(*client);
        } catch (...) {
            // A throwing operation still ends as a normal job result, which is how the client gets
            // back to the caller after a failure.
            outcome->error = std::current_exception();
        }
        outcome->client = std::move(client);
        return Carried{std::move(outcome)};
    };
    runBackgroundJob(
        job_, std::move(dispatcher), std::move(task), Json(), {},
        [done](std::any result) { done(std::move(*std::any_cast<Carried>(std::move(result)).outcome)); },
        [done](std::exception_ptr error) {
            // Failures of the operation are caught in the task, so an error arriving here came
            // from the job itself, and the client member stays null.
            JsonClientOutcome lost;
            lost.error = std::move(error);
            done(std::move(lost));
        });
}

void JsonClientCall::cancel() {
    if (cancelFlag_) cancelFlag_->store(true);
    closeBackgroundJob(job_);
}

bool JsonClientCall::running() const { return job_.hasWorker() && !job_.closed(); }

}  // namespace vantero
