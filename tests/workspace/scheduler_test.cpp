/*
 * Checks timers on simulated time: nothing waits, and callbacks run inside advance(). The first
 * two tests cover firing order, cancelling and timers started by callbacks on the scheduler
 * itself; the last covers the owning timer built on top of it, in the way an autosave delay uses
 * it.
 */
#include "workspace/scheduler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantero {
namespace {

using std::chrono::milliseconds;

TEST(ManualScheduler, FiresDueTimersInOrderOfDueTime) {
    FixedClock clock(1000000);
    ManualScheduler scheduler(&clock);
    std::vector<std::string> fired;
    scheduler.startOneShot(milliseconds(450), [&] { fired.push_back("autosave@" + std::to_string(scheduler.nowMs())); });
    scheduler.startOneShot(milliseconds(100), [&] { fired.push_back("a"); });
    scheduler.startOneShot(milliseconds(100), [&] { fired.push_back("b"); });
    // Would be due first, at 50 ms, so a cancel without effect would show up at the front of the
    // list. Cancelling twice must do no harm.
    const auto cancelled = scheduler.startOneShot(milliseconds(50), [&] { fired.push_back("never"); });
    scheduler.cancelTimer(cancelled);
    scheduler.cancelTimer(cancelled);

    scheduler.advance(milliseconds(449));
    // Timers due at the same time fire in the order they were started.
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
    scheduler.advance(milliseconds(1));
    EXPECT_EQ(fired.back(), "autosave@450");
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // The program's clock moved along.
    EXPECT_EQ(clock.nowMicros(), 1000000 + 450000);
}

TEST(ManualScheduler, TimerStartedByACallbackFiresInTheSameAdvance) {
    ManualScheduler scheduler;
    std::vector<std::int64_t> times;
    scheduler.startOneShot(milliseconds(2000), [&] {
        times.push_back(scheduler.nowMs());
        scheduler.startOneShot(milliseconds(500), [&] { times.push_back(scheduler.nowMs()); });
    });
    scheduler.advance(milliseconds(3000));
    // Inside a callback nowMs() is the due time, not the target of advance(). The inner timer is
    // therefore due at 2000 + 500 = 2500, still within the 3000 being advanced.
    EXPECT_EQ(times, (std::vector<std::int64_t>{2000, 2500}));
    EXPECT_EQ(scheduler.nowMs(), 3000);
}

TEST(OneShotTimer, RestartReplacesThePendingTimerAndDestructionCancels) {
    ManualScheduler scheduler;
    int saves = 0;
    {
        OneShotTimer timer(scheduler);
        // Three edits within the pause give one save, 450 ms after the last.
        for (int edit = 0; edit < 3; ++edit) {
            // The starts come at 0, 300 and 600 ms and each replaces the one before, so only the
            // last stays due, at 1050.
            timer.start(milliseconds(450), [&] { ++saves; });
            scheduler.advance(milliseconds(300));
        }
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(timer.pending());
        // Moves the time from 900 to 1050 ms, exactly the due time.
        scheduler.advance(milliseconds(150));
        EXPECT_EQ(saves, 1);
        EXPECT_FALSE(timer.pending());
        timer.start(milliseconds(450), [&] { ++saves; });
        timer.cancel();
        // Left pending on purpose: the end of the block destroys the timer, and the advance below
        // would otherwise count a second save.
        timer.start(milliseconds(450), [&] { ++saves; });
    }
    scheduler.advance(milliseconds(1000));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace vantero
