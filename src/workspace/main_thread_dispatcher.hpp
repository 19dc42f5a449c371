#pragma once
// How background work reaches the main thread: a queue of work items that
// the main thread runs in posting order. The program's one is the Qt event
// loop; tests drive a manual queue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vantero {

class MainThreadDispatcher {
public:
    virtual ~MainThreadDispatcher() = default;
    // Safe to call from any thread.
    virtual void post(std::function<void()> work) = 0;
};

// A queue run by hand on the thread that owns it.
class ManualDispatcher final : public MainThreadDispatcher {
public:
    void post(std::function<void()> work) override;
    // Runs what is queued, including what that work posts; returns how many ran.
    std::size_t runPending();
    // Runs posted work, waiting for more, until done() holds; false when the
    // time-out passed first.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
    std::size_t queued() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace vantero
