#pragma once
// One-shot timers (the autosave pause, debounce, snack bar). The program
// uses the toolkit's timers; tests use ManualScheduler and move its clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "document/clock.hpp"

namespace vantero {

class Scheduler {
public:
    using TimerId = std::uint64_t;
    virtual ~Scheduler() = default;
    // Runs callback once on the main thread after delay.
    virtual TimerId startOneShot(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    // Cancelling a timer that fired or was cancelled does nothing.
    virtual void cancelTimer(TimerId id) = 0;
};

// One pending timer at a time: starting it again replaces the pending one.
// Cancelled when destroyed.
class OneShotTimer {
public:
    explicit OneShotTimer(Scheduler& scheduler);
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void start(std::chrono::milliseconds delay, std::function<void()> callback);
    void cancel();
    bool pending() const { return id_.has_value(); }

private:
    Scheduler& scheduler_;
    std::optional<Scheduler::TimerId> id_;
    std::shared_ptr<OneShotTimer*> self_;
};

// Timers fire only when the test advances the manual clock; optionally it
// moves a FixedClock along, so "now" agrees with the timers.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(FixedClock* clock = nullptr) : clock_(clock) {}
    TimerId startOneShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancelTimer(TimerId id) override;

    // Moves the clock forward, firing every timer that falls due on the way
    // in order of due time (equal times in starting order), timers started
    // by those callbacks included.
    void advance(std::chrono::milliseconds step);
    std::int64_t nowMs() const { return nowMs_; }
    std::size_t pendingCount() const { return timers_.size(); }

private:
    struct Timer {
        std::int64_t dueMs;
        std::function<void()> callback;
    };
    FixedClock* clock_;
    std::int64_t nowMs_ = 0;
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
};

}  // namespace vantero
