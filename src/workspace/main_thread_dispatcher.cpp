/*
 * Queues work from any thread and runs it on the thread that calls runPending or runUntil. mutex_
 * guards the queue, and posted_ wakes a waiting runUntil.
 */
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {

void ManualDispatcher::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

std::size_t ManualDispatcher::runPending() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return ran;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so the work may itself post without deadlocking on mutex_.
        work();
        ++ran;
    }
}

bool ManualDispatcher::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runPending();
        if (done()) return true;
        std::unique_lock<std::mutex> lock(mutex_);
        // On time-out done() is asked once more, since it may have come true during the wait.
        if (!posted_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return done();
    }
}

std::size_t ManualDispatcher::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

}  // namespace vantero
