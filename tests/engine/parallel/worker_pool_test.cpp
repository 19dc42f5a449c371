/*
 * Checks parallelFor: each index runs once, the number of threads inside the body stays within the
 * limit, and nested loops finish. It also covers what leaves the loop on failure, where the
 * exception of the lowest failing index must win, and how a cancel check given to an outer loop
 * stops the inner ones. Progress reports must arrive as a gapless rising count. The thread limit
 * is set per test and put back to 0 by the fixture.
 */
#include "engine/parallel/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantero {
namespace {

class WorkerPoolTest : public ::testing::Test {
protected:
    void TearDown() override { setCalculationThreadLimit(0); }
};

TEST_F(WorkerPoolTest, RunsEveryIndexOnceWithinTheThreadLimit) {
    for (const std::size_t limit : {1u, 2u, 4u, 8u}) {
        setCalculationThreadLimit(limit);
        // Count 0 covers the empty loop, and counts 1 and 3 cover loops with fewer pieces than
        // threads.
        for (const std::size_t count : {0u, 1u, 3u, 1000u}) {
            // Threads write to different int elements without a lock, which is allowed; a
            // vector<bool> packs its bits and would race here.
            std::vector<int> runs(count, 0);
            std::atomic<std::size_t> inside{0};
            std::atomic<std::size_t> most{0};
            parallelFor(count, [&](std::size_t i) {
                const std::size_t now = ++inside;
                std::size_t seen = most.load();
                // Raises the shared maximum without a lock. A failed exchange reloads seen: with
                // now 3 and seen 1, a rival storing 2 causes another try, while a rival storing 4
                // ends the loop.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                // The pause keeps bodies open long enough to overlap; without it the maximum could
                // stay at 1 and show little.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                ++runs[i];
                --inside;
            });
            EXPECT_EQ(runs, std::vector<int>(count, 1)) << "limit " << limit << ", count " << count;
            EXPECT_LE(most.load(), std::min(limit, calculationThreadCount())) << "limit " << limit;
        }
    }
}

TEST_F(WorkerPoolTest, NestedLoopsFinishAndStayInTheirSlots) {
    setCalculationThreadLimit(4);
    std::vector<std::vector<std::size_t>> slots(16, std::vector<std::size_t>(200, 0));
    parallelFor(slots.size(), [&](std::size_t outer) {
        // Inner indices stay below 200, so outer * 1000 + inner differs for each cell; outer 3,
        // inner 7 gives 3007. A value written to the wrong slot therefore shows up.
        parallelFor(slots[outer].size(), [&](std::size_t inner) { slots[outer][inner] = outer * 1000 + inner; });
    });
    for (std::size_t o = 0; o < slots.size(); ++o)
        for (std::size_t i = 0; i < slots[o].size(); ++i) ASSERT_EQ(slots[o][i], o * 1000 + i);
}

TEST_F(WorkerPoolTest, RethrowsTheFailureAPlainLoopMeetsFirst) {
    for (const std::size_t limit : {1u, 4u}) {
        setCalculationThreadLimit(limit);
        std::atomic<std::size_t> ranAfterFailure{0};
        try {
            parallelFor(200, [&](std::size_t i) {
                // Piece 170 fails at once and piece 40 only after 20 ms, so with four threads the
                // later index may well throw first, yet piece 40 must be the one reported.
                if (i == 170) throw std::runtime_error("piece 170");
                if (i == 40) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    throw std::runtime_error("piece 40");
                }
                if (i > 41) ++ranAfterFailure;
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "piece 40") << "limit " << limit;
        }
        // Only a single thread guarantees that nothing past the failure runs; with four, higher
        // indices may have run before piece 40 throws.
        if (limit == 1) {
            EXPECT_EQ(ranAfterFailure.load(), 0u);
        }
    }
}

TEST_F(WorkerPoolTest, ACancelReachesNestedLoopsAndStopsThem) {
    setCalculationThreadLimit(4);
    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> innerRuns{0};
    const CancelCheck check = [&] {
        if (cancelled.load()) throw std::runtime_error("abgebrochen");
    };
    EXPECT_THROW(parallelFor(
                     8,
                     [&](std::size_t) {
                         parallelFor(10000, [&](std::size_t) {
                             // The atomic increment returns 500 to exactly one thread, so the flag
                             // is set once, far short of the 80000 inner pieces.
                             if (++innerRuns == 500) cancelled = true;
                             std::this_thread::sleep_for(std::chrono::microseconds(20));
                         });
                     },
                     check),
                 std::runtime_error);
    // Each thread finishes at most the piece it holds once the flag is set.
    EXPECT_LT(innerRuns.load(), 500u + 8u);
}

TEST_F(WorkerPoolTest, ReportsFinishedPiecesInGrowingCounts) {
    setCalculationThreadLimit(4);
    std::mutex mutex;
    std::vector<std::size_t> reports;
    // The empty braces stand for no cancel check; the fourth argument receives the progress.
    parallelFor(
        300, [](std::size_t) {}, {},
        [&](std::size_t finished) {
            std::lock_guard lock(mutex);
            reports.push_back(finished);
        });
    ASSERT_EQ(reports.size(), 300u);
    // Order matters here, not just the set of values: a report of 2 arriving before 1 would fail.
    for (std::size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i], i + 1);
}

}  // namespace
}  // namespace vantero
