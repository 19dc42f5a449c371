#include "engine/parallel/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vantero {

namespace {

struct Job {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* piece = nullptr;
    CancelCheck cancel;
    const PiecesDone* done = nullptr;

    std::atomic<std::size_t> next{0};  // the next index to hand out
    // The lowest index that failed so far; pieces above it are skipped, those
    // below still run, since one of them may hold the failure a plain loop
    // meets first.
    std::atomic<std::size_t> failedAt{kNone};
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t visitors = 0;  // workers inside work(); guarded by the pool's mutex

    std::mutex mutex;  // guards the fields below
    std::condition_variable finishedChanged;
    std::size_t finished = 0;  // pieces run or skipped
    std::size_t reported = 0;  // pieces that ran, as told to `done`
    std::size_t errorIndex = 0;
    std::exception_ptr error;

    bool exhausted() const { return next.load(std::memory_order_relaxed) >= count; }
    bool skips(std::size_t i) const { return i > failedAt.load(std::memory_order_relaxed); }
    void fail(std::size_t i) {
        std::size_t seen = failedAt.load(std::memory_order_relaxed);
        while (i < seen && !failedAt.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
        }
    }
};

// The job whose piece this thread is running, for nested loops to inherit
// its cancel check.
thread_local const Job* currentJob = nullptr;

// Takes and runs pieces of the job until none is left.
void work(Job& job) {
    const Job* outer = currentJob;
    currentJob = &job;
    for (;;) {
        const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= job.count) break;
        bool ran = false;
        std::exception_ptr error;
        if (!job.skips(i)) {
            try {
                checkNotCancelled(job.cancel);
                (*job.piece)(i);
                ran = true;
            } catch (...) {
                error = std::current_exception();
                job.fail(i);
            }
        }
        std::lock_guard lock(job.mutex);
        if (error && (!job.error || i < job.errorIndex)) {
            job.error = error;
            job.errorIndex = i;
        }
        if (ran && job.done && *job.done && !job.error) {
            try {
                (*job.done)(++job.reported);
            } catch (...) {
                job.error = std::current_exception();
                job.errorIndex = i;
                job.fail(i);
            }
        }
        if (++job.finished == job.count) job.finishedChanged.notify_all();
    }
    currentJob = outer;
}

std::size_t threadsFromEnvironment() {
    const char* text = std::getenv("VANTERO_THREADS");
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1) return 0;
    return static_cast<std::size_t>(value);
}

class WorkerPool {
public:
    static WorkerPool& instance() {
        // Never destroyed: workers may still wait on it while the process exits.
        static WorkerPool* pool = new WorkerPool();
        return *pool;
    }

    std::size_t threadCount() const {
        std::size_t n = machineThreads_;
        if (environmentLimit_ > 0) n = std::min(n, environmentLimit_);
        const std::size_t limit = limit_.load(std::memory_order_relaxed);
        if (limit > 0) n = std::min(n, limit);
        return std::max<std::size_t>(n, 1);
    }

    void setLimit(std::size_t limit) { limit_.store(limit, std::memory_order_relaxed); }

    void run(Job& job) {
        const std::size_t helpers = std::min(threadCount() - 1, job.count - 1);
        if (helpers > 0) {
            std::lock_guard lock(mutex_);
            startWorkers(helpers);
            jobs_.push_back(&job);
            wake_.notify_all();
        }
        work(job);
        {
            std::unique_lock lock(job.mutex);
            job.finishedChanged.wait(lock, [&job] { return job.finished == job.count; });
        }
        if (helpers > 0) {
            // A worker may have picked the job just before its last piece
            // went out; it must leave before the job goes away.
            std::unique_lock lock(mutex_);
            jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), &job), jobs_.end());
            wake_.wait(lock, [&job] { return job.visitors == 0; });
        }
    }

private:
    WorkerPool()
        : machineThreads_(std::max(1u, std::thread::hardware_concurrency())),
          environmentLimit_(threadsFromEnvironment()) {}

    // Threads are started on first need and kept for the process's life.
    void startWorkers(std::size_t wanted) {
        while (threads_.size() < wanted) {
            threads_.emplace_back([this] { workerLoop(); });
            threads_.back().detach();
        }
    }

    // Picks the newest job that still has pieces to hand out: an inner loop
    // finishes first and frees the outer piece that waits for it.
    Job* pickJob() {
        for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
            if (!(*it)->exhausted()) return *it;
        return nullptr;
    }

    void workerLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            Job* job = nullptr;
            wake_.wait(lock, [&] {
                if (busy_ + 1 >= threadCount()) return false;
                job = pickJob();
                return job != nullptr;
            });
            ++busy_;
            ++job->visitors;
            lock.unlock();
            work(*job);
            lock.lock();
            --job->visitors;
            --busy_;
            wake_.notify_all();
        }
    }

    const std::size_t machineThreads_;
    const std::size_t environmentLimit_;
    std::atomic<std::size_t> limit_{0};

    std::mutex mutex_;  // guards the fields below
    std::condition_variable wake_;
    std::vector<std::thread> threads_;
    std::vector<Job*> jobs_;
    std::size_t busy_ = 0;  // workers inside a job
};

}  // namespace

std::size_t calculationThreadCount() { return WorkerPool::instance().threadCount(); }

void setCalculationThreadLimit(std::size_t limit) { WorkerPool::instance().setLimit(limit); }

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& piece, const CancelCheck& cancel,
                 const PiecesDone& done) {
    if (count == 0) return;
    Job job;
    job.count = count;
    job.piece = &piece;
    job.cancel = cancel ? cancel : (currentJob != nullptr ? currentJob->cancel : CancelCheck{});
    job.done = &done;
    WorkerPool::instance().run(job);
    if (job.error) std::rethrow_exception(job.error);
}

void withCancelCheck(const CancelCheck& cancel, const std::function<void()>& work) {
    parallelFor(1, [&work](std::size_t) { work(); }, cancel);
}

}  // namespace vantero
