/*
 * Checks how StudyLoop orders its work when pieces run on several threads. Each run takes a piece
 * function, which may run in parallel, and in most tests a settle function, whose calls must come
 * in index order. The cancel check given to the constructor belongs to the loop object and is
 * shared by its runs and by loops nested inside pieces. Most cases repeat with thread limits 1 and
 * 4, so the parallel path has to give the same outcome as the serial one.
 */
#include "engine/parallel/study_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/parallel/worker_pool.hpp"

namespace vantero {
namespace {

class StudyLoopTest : public ::testing::Test {
protected:
    // The limit lives outside the fixture, so a value left by one test would carry over into the
    // next.
    void TearDown() override { setCalculationThreadLimit(0); }
};

struct Cancelled {};

// Later pieces are quicker, so side by side they finish out of order.
void unevenWork(std::size_t i, std::size_t count) {
    // With count 24, piece 0 sleeps 4.8 ms and piece 23 only 0.2 ms. The subtraction is unsigned,
    // so i must stay below count.
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - i)));
}

TEST_F(StudyLoopTest, SettlesInIndexOrderWhateverFinishesFirst) {
    for (const std::size_t limit : {1u, 4u}) {
        setCalculationThreadLimit(limit);
        std::vector<std::size_t> settled;
        std::atomic<std::size_t> checks{0};
        StudyLoop loop([&] { ++checks; });
        loop.run(
            24, [&](std::size_t i) { unevenWork(i, 24); }, [&](std::size_t i) { settled.push_back(i); });
        std::vector<std::size_t> expected(24);
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        EXPECT_EQ(settled, expected) << "limit " << limit;
        // The check is asked once for each piece, so 24 pieces give 24 calls at either limit.
        EXPECT_EQ(checks.load(), 24u) << "limit " << limit;
    }
}

TEST_F(StudyLoopTest, TheFirstFailureInIndexOrderEndsTheLoop) {
    struct Case {
        const char* name;
        std::size_t failingPiece;   // throws in the piece
        std::size_t failingSettle;  // throws in the settle
        std::string expected;
        std::size_t settledBefore;
    };
    // Settles before the failing index must stand, and nothing after it may be added. In the
    // second case settle 3 wins over piece 12, leaving 0, 1 and 2 settled; 99 lies beyond the 20
    // pieces, so that settle never throws.
    const Case cases[] = {
        {"piece before settle", 5, 9, "piece 5", 5},
        {"settle before piece", 12, 3, "settle 3", 3},
        {"only a late piece", 19, 99, "piece 19", 19},
    };
    for (const std::size_t limit : {1u, 4u}) {
        setCalculationThreadLimit(limit);
        for (const Case& c : cases) {
            std::vector<std::size_t> settled;
            StudyLoop loop([] {});
            try {
                loop.run(
                    20,
                    [&](std::size_t i) {
                        unevenWork(i, 20);
                        if (i == c.failingPiece) throw std::runtime_error("piece " + std::to_string(i));
                    },
                    [&](std::size_t i) {
                        if (i == c.failingSettle) throw std::runtime_error("settle " + std::to_string(i));
                        settled.push_back(i);
                    });
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), c.expected) << c.name << ", limit " << limit;
            }
            EXPECT_EQ(settled.size(), c.settledBefore) << c.name << ", limit " << limit;
        }
    }
}

TEST_F(StudyLoopTest, ACancelBetweenPiecesKeepsThePiecesBeforeIt) {
    for (const std::size_t limit : {1u, 4u}) {
        setCalculationThreadLimit(limit);
        int checks = 0;  // plain int: the loop never asks from two threads at once
        std::atomic<std::size_t> ran{0};
        std::vector<std::size_t> settled;
        StudyLoop loop([&] {
            // Calls 1 to 3 let pieces 0, 1 and 2 through, and the fourth throws before piece 3 may
            // start, which is why ran must be exactly 3 even with four threads.
            if (++checks == 4) throw Cancelled{};
        });
        EXPECT_THROW(loop.run(
                         10, [&](std::size_t) { ++ran; }, [&](std::size_t i) { settled.push_back(i); }),
                     Cancelled);
        EXPECT_EQ(checks, 4) << "limit " << limit;
        EXPECT_EQ(ran.load(), 3u) << "limit " << limit;
        EXPECT_EQ(settled, (std::vector<std::size_t>{0, 1, 2})) << "limit " << limit;
        // The next round of the same study stops at once.
        EXPECT_THROW(loop.run(3, [&](std::size_t) { ++ran; }), Cancelled);
        // The count stays at 4, so the second run failed without asking again. A fifth call would
        // not have thrown, as only the count 4 does.
        EXPECT_EQ(checks, 4);
    }
}

TEST_F(StudyLoopTest, LoopsInsidePiecesAskTheStudysCheck) {
    setCalculationThreadLimit(4);
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> innerPieces{0};
    StudyLoop loop([&] {
        if (stop) throw Cancelled{};
    });
    EXPECT_THROW(loop.run(2,
                          [&](std::size_t i) {
                              // This inner loop is given no check of its own, so the cancel can
                              // reach it only through the enclosing study loop.
                              parallelFor(1000, [&](std::size_t k) {
                                  if (i == 0 && k == 10) stop = true;
                                  ++innerPieces;
                                  std::this_thread::sleep_for(std::chrono::microseconds(100));
                              });
                          }),
                 Cancelled);
    // Both inner loops run to the end would make 2 x 1000 pieces; a smaller number proves that
    // some were skipped.
    EXPECT_LT(innerPieces.load(), 2000u);
}

}  // namespace
}  // namespace vantero
