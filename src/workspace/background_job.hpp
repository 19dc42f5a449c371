#pragma once
// One long task on a worker thread of its own. The input is copied in and
// the result moved out; the worker shares nothing with the main thread but
// its cancellation flag. Progress, result and failure reach the main thread
// as messages through a MainThreadDispatcher; the job delivers its result
// or its failure exactly once, and drops everything after it closed.
#include <any>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include "document/json.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {

inline constexpr const char* kJobEndedUnexpectedly = "Hintergrundvorgang wurde unerwartet beendet.";

// The failure of a cancelled job.
class BackgroundJobCancelled : public std::runtime_error {
public:
    BackgroundJobCancelled() : std::runtime_error("Vorgang abgebrochen.") {}
};

// The failure of a job whose worker raised something that is no runtime
// error (a programming error) or ended without an answer.
class BackgroundJobFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The worker's view of a cancel: tasks check it at loop boundaries.
class CancellationToken {
public:
    explicit CancellationToken(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }
    // Throws BackgroundJobCancelled once the job was cancelled.
    void throwIfCancelled() const;

private:
    std::shared_ptr<const std::atomic<bool>> flag_;
};

// Worker side: posts a progress report (an object) to the main thread.
using JobProgress = std::function<void(Json value)>;
// The task; runs on the worker thread with its own copy of the input.
using JobTask = std::function<std::any(const Json& input, const JobProgress& progress, const CancellationToken& cancel)>;

using JobProgressCallback = std::function<void(const Json& value)>;
using JobResultCallback = std::function<void(std::any result)>;
using JobFailureCallback = std::function<void(std::exception_ptr error)>;

// A message from the worker, handled on the main thread in posting order.
struct JobMessage {
    enum class Kind { Progress, Result, Error, Exit };
    Kind kind = Kind::Exit;
    Json value;
    std::any result;
    std::exception_ptr error;
};

namespace detail {
struct BackgroundJobState;
}

// The main thread's handle of a job; copies share one job.
class BackgroundJob {
public:
    BackgroundJob();
    bool closed() const;
    // True once a worker thread was started for the job.
    bool hasWorker() const;
    // True once the worker's end was reported back.
    bool workerEnded() const;
    bool operator==(const BackgroundJob& other) const { return state_ == other.state_; }

private:
    friend struct JobAccess;
    std::shared_ptr<detail::BackgroundJobState> state_;
};

// Starts the job and returns at once; the outcome arrives through onResult
// or onFailure, on the dispatcher's thread.
void runBackgroundJob(BackgroundJob& job, std::shared_ptr<MainThreadDispatcher> dispatcher, JobTask task, Json input,
                      JobProgressCallback onProgress, JobResultCallback onResult, JobFailureCallback onFailure);

// The message handler of a job (main thread).
void handleJobMessage(BackgroundJob& job, JobMessage message);

// Closes the job; its worker is left to end by itself.
void closeBackgroundJob(BackgroundJob& job);

// Fails an open job with BackgroundJobCancelled at once, tells its worker
// to stop and closes it; a closed job is left alone.
void cancelBackgroundJob(BackgroundJob& job);

// A result callback for a task whose result is a T.
template <class T>
JobResultCallback onJobResult(std::function<void(T)> callback) {
    return [callback = std::move(callback)](std::any value) { callback(std::any_cast<T>(std::move(value))); };
}

}  // namespace vantero
