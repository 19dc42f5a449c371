/*
 * Runs callbacks once after a delay. OneShotTimer remembers the id of its pending timer and
 * cancels it before starting another. ManualScheduler keeps its timers in a map and fires them
 * from advance, which moves a millisecond clock.
 */
#include "workspace/scheduler.hpp"

namespace vantero {

// The shared cell holds this timer's address; scheduled callbacks refer to it weakly to learn
// whether the timer still exists.
OneShotTimer::OneShotTimer(Scheduler& scheduler)
    : scheduler_(scheduler), self_(std::make_shared<OneShotTimer*>(this)) {}

OneShotTimer::~OneShotTimer() {
    cancel();
    *self_ = nullptr;
}

void OneShotTimer::start(std::chrono::milliseconds delay, std::function<void()> callback) {
    cancel();
    std::weak_ptr<OneShotTimer*> self = self_;
    id_ = scheduler_.startOneShot(delay, [self, callback = std::move(callback)] {
        // Cleared before the callback runs, so a callback that starts the timer again keeps its
        // new id.
        if (auto alive = self.lock(); alive && *alive != nullptr) (*alive)->id_.reset();
        callback();
    });
}

void OneShotTimer::cancel() {
    if (id_) scheduler_.cancelTimer(*id_);
    id_.reset();
}

Scheduler::TimerId ManualScheduler::startOneShot(std::chrono::milliseconds delay, std::function<void()> callback) {
    const TimerId id = nextId_++;
    timers_.emplace(id, Timer{nowMs_ + delay.count(), std::move(callback)});
    return id;
}

void ManualScheduler::cancelTimer(TimerId id) { timers_.erase(id); }

void ManualScheduler::advance(std::chrono::milliseconds step) {
    const std::int64_t target = nowMs_ + step.count();
    for (;;) {
        // The earliest due timer; ids grow, so the first of equal times wins.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.dueMs <= target && (next == timers_.end() || it->second.dueMs < next->second.dueMs)) {
                next = it;
            }
        }
        if (next == timers_.end()) break;
        // The clock stops at each due time: from 0 with timers at 100 and 250, advance(300) goes
        // to 100, 250 and then 300.
        const std::int64_t due = next->second.dueMs;
        if (due > nowMs_) {
            if (clock_ != nullptr) clock_->advanceMicros((due - nowMs_) * 1000);
            nowMs_ = due;
        }
        // Taken out of the map first, so the callback may start or cancel timers without touching
        // an iterator in use.
        std::function<void()> callback = std::move(next->second.callback);
        timers_.erase(next);
        callback();
    }
    if (clock_ != nullptr) clock_->advanceMicros((target - nowMs_) * 1000);
    nowMs_ = target;
}

}  // namespace vantero
