/*
 * Runs a task on a detached thread and brings its progress, result or error back to the main
 * thread. The worker posts messages through a ReplyChannel, and handleJobMessage turns them into
 * callbacks while the job's state still exists. A job ends once, by result, failure, cancellation
 * or closing; after that closed is set and late messages are dropped. Apart from the cancel flag,
 * the state's fields are left to the main thread and need no lock.
 */
#include "workspace/background_job.hpp"

#include <system_error>
#include <thread>


namespace vantero {

namespace detail {

// workerEnded is separate from closed: a cancelled job is closed at once, while its thread may go
// on until the task returns.
struct BackgroundJobState {
    bool closed = false;
    bool workerStarted = false;
    bool workerEnded = false;
    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>>(false);
    JobProgressCallback onProgress;
    JobResultCallback onResult;
    JobFailureCallback onFailure;
};

}  // namespace detail

using detail::BackgroundJobState;

// Lets the functions here reach state_, and builds a second BackgroundJob over an existing state
// for message handling.
struct JobAccess {
    static BackgroundJobState& state(BackgroundJob& job) { return *job.state_; }
    static const BackgroundJobState& state(const BackgroundJob& job) { return *job.state_; }
    static std::weak_ptr<BackgroundJobState> weak(BackgroundJob& job) { return job.state_; }
    static BackgroundJob handle(std::shared_ptr<BackgroundJobState> state) {
        BackgroundJob job;
        job.state_ = std::move(state);
        return job;
    }
};

namespace {

// Callbacks are released on close, so whatever they hold goes with the job.
void closeState(BackgroundJobState& s) {
    s.closed = true;
    s.onProgress = nullptr;
    s.onResult = nullptr;
    s.onFailure = nullptr;
}

void completeJob(BackgroundJobState& s, std::any result) {
    if (s.closed) return;
    // Moved out before closeState clears it, and called last: the callback then sees a closed job,
    // and cancelling or closing it from there has no effect.
    JobResultCallback callback = std::move(s.onResult);
    closeState(s);
    if (callback) callback(std::move(result));
}

void failJob(BackgroundJobState& s, std::exception_ptr error) {
    if (s.closed) return;
    JobFailureCallback callback = std::move(s.onFailure);
    closeState(s);
    if (callback) callback(std::move(error));
}

// Runtime errors (format errors with their sentence, store and file errors,
// cancellation) reach the caller unchanged; anything else becomes a generic
// failure carrying its text.
std::exception_ptr classifyError(const std::exception_ptr& error) {
    if (!error) return std::make_exception_ptr(BackgroundJobFailure(kJobEndedUnexpectedly));
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error&) {
        return error;
    } catch (const std::exception& other) {
        return std::make_exception_ptr(BackgroundJobFailure(other.what()));
    } catch (...) {
        return std::make_exception_ptr(BackgroundJobFailure(kJobEndedUnexpectedly));
    }
}

// The worker's reply endpoint: every message becomes a work item on the
// main thread, handled only while the job still exists.
class ReplyChannel {
public:
    ReplyChannel(std::shared_ptr<MainThreadDispatcher> dispatcher, std::weak_ptr<BackgroundJobState> job)
        : dispatcher_(std::move(dispatcher)), job_(std::move(job)) {}

    void post(JobMessage message) const {
        // The message sits behind a shared pointer so that copying the work item does not copy a
        // possibly large result.
        auto shared = std::make_shared<JobMessage>(std::move(message));
        dispatcher_->post([job = job_, shared] {
            // The job is held weakly: once its last handle is gone, the message is dropped.
            // Otherwise the locked state stays alive until the callback returns.
            if (auto state = job.lock()) {
                BackgroundJob handle = JobAccess::handle(std::move(state));
                handleJobMessage(handle, std::move(*shared));
            }
        });
    }

private:
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
    std::weak_ptr<BackgroundJobState> job_;
};

void workerMain(std::shared_ptr<const ReplyChannel> channel, JobTask task, Json input, CancellationToken token) {
    // A job cancelled before the thread got going skips the task and reports only its exit.
    if (!token.isCancelled()) {
        JobMessage answer;
        try {
            const JobProgress progress = [channel](Json value) {
                JobMessage report;
                report.kind = JobMessage::Kind::Progress;
                report.value = std::move(value);
                channel->post(std::move(report));
            };
            answer.result = task(input, progress, token);
            // Set after the task has returned; if it throws, the handler below makes the message
            // an error instead.
            answer.kind = JobMessage::Kind::Result;
        } catch (...) {
            answer.kind = JobMessage::Kind::Error;
            answer.error = std::current_exception();
        }
        channel->post(std::move(answer));
    }
    // The task's own resources (its store connections among them) are
    // released here, on the worker thread.
    task = nullptr;
    // Posted last. If it were handled before the answer, the job would fail as ended unexpectedly
    // and the real result would be dropped.
    JobMessage exit;
    exit.kind = JobMessage::Kind::Exit;
    channel->post(std::move(exit));
}

}  // namespace

void CancellationToken::throwIfCancelled() const {
    if (isCancelled()) throw BackgroundJobCancelled();
}

BackgroundJob::BackgroundJob() : state_(std::make_shared<BackgroundJobState>()) {}

bool BackgroundJob::closed() const { return state_->closed; }
bool BackgroundJob::hasWorker() const { return state_->workerStarted; }
bool BackgroundJob::workerEnded() const { return state_->workerEnded; }

void runBackgroundJob(BackgroundJob& job, std::shared_ptr<MainThreadDispatcher> dispatcher, JobTask task, Json input,
                      JobProgressCallback onProgress, JobResultCallback onResult, JobFailureCallback onFailure) {
    BackgroundJobState& s = JobAccess::state(job);
    // A closed job counts as used as well, so one cancelled before its start cannot be run later.
    if (s.workerStarted || s.closed) throw std::logic_error("runBackgroundJob: the job was already run");
    // The callbacks are in place before the thread starts, since failJob needs onFailure if the
    // start itself fails.
    s.onProgress = std::move(onProgress);
    s.onResult = std::move(onResult);
    s.onFailure = std::move(onFailure);
    auto channel = std::make_shared<const ReplyChannel>(std::move(dispatcher), JobAccess::weak(job));
    try {
        std::thread(workerMain, channel, std::move(task), std::move(input), CancellationToken(s.cancelFlag)).detach();
    } catch (const std::system_error&) {
        // The caller learns of this through onFailure, before runBackgroundJob returns. The job is
        // closed, but hasWorker stays false.
        failJob(s, std::current_exception());
        return;
    }
    s.workerStarted = true;
}

void handleJobMessage(BackgroundJob& job, JobMessage message) {
    BackgroundJobState& s = JobAccess::state(job);
    // Recorded before the closed check, because after a normal answer or a cancellation the job is
    // already closed when the exit arrives.
    if (message.kind == JobMessage::Kind::Exit) s.workerEnded = true;
    if (s.closed) return;
    switch (message.kind) {
        case JobMessage::Kind::Progress:
            if (s.onProgress) {
                // The callback may cancel the job; hold it while it runs.
                const JobProgressCallback callback = s.onProgress;
                callback(message.value);
            }
            break;
        case JobMessage::Kind::Result:
            completeJob(s, std::move(message.result));
            break;
        case JobMessage::Kind::Error:
            failJob(s, classifyError(message.error));
            break;
        case JobMessage::Kind::Exit:
            // Takes effect only if neither a result nor an error has closed the job before.
            failJob(s, std::make_exception_ptr(BackgroundJobFailure(kJobEndedUnexpectedly)));
            break;
    }
}

// Ends the job silently: no callback runs and the cancel flag stays unset, so the task runs on and
// its answer is dropped.
void closeBackgroundJob(BackgroundJob& job) { closeState(JobAccess::state(job)); }

void cancelBackgroundJob(BackgroundJob& job) {
    BackgroundJobState& s = JobAccess::state(job);
    if (s.closed) return;
    // Asks the worker to stop without waiting for it; the task ends early only if it checks its
    // token. onFailure is called right away with BackgroundJobCancelled.
    s.cancelFlag->store(true, std::memory_order_relaxed);
    failJob(s, std::make_exception_ptr(BackgroundJobCancelled()));
}

}  // namespace vantero
