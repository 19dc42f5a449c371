/*
 * Runs pieces in parallel while cancel checks, settling and the reported failure keep index order.
 * run puts a Pass on its stack and gives parallelFor a wrapper, runPiece, which waits for its
 * check, runs the piece, marks it finished and settles what has become ready. Failures of pieces
 * are kept per index in the Pass and rethrown by run after the loop. A cancel error is kept in the
 * StudyLoop itself, so it outlasts the Pass.
 */
#include "engine/parallel/study_loop.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "engine/parallel/worker_pool.hpp"

namespace vantero {

namespace {

// The loop whose piece this thread runs. Before a piece of a loop nested in
// it the pool asks the study's check; before a piece of the study loop
// itself the loop asks on its own, in index order.
thread_local const StudyLoop* pieceOwner = nullptr;

// A failed exchange reloads seen, so a higher index never replaces a lower one: from 7, calls with
// 5 and 3 end at 3 in either order.
void lowerTo(std::atomic<std::size_t>& stop, std::size_t i) {
    std::size_t seen = stop.load();
    while (i < seen && !stop.compare_exchange_weak(seen, i)) {
    }
}

}  // namespace

struct StudyLoop::Pass {
    explicit Pass(std::size_t n)
        : count(n), errors(n), finished(std::make_unique<std::atomic<bool>[]>(n)), stop(n) {}

    const std::size_t count;
    std::vector<std::exception_ptr> errors;  // piece i's failure, written before finished[i]
    std::unique_ptr<std::atomic<bool>[]> finished;
    std::atomic<std::size_t> stop;  // lowest index known to have failed; count while none
    std::size_t checked = 0;        // pieces past their check; guarded by the loop's mutex
    std::mutex settleMutex;         // guards the two below
    std::size_t settled = 0;
    bool settleEnded = false;
};

StudyLoop::StudyLoop(CancelCheck cancel) : cancel_(std::move(cancel)) {
    // Without a check both wrappers stay empty, and parallelFor falls back to the check of an
    // enclosing job.
    if (!cancel_) return;
    check_ = [this] { ask(); };
    poolCheck_ = [this] {
        if (pieceOwner == this) {
            ask();
        } else {
            throwIfCancelled();
        }
    };
}

void StudyLoop::ask() {
    std::lock_guard lock(mutex_);
    if (cancelError_) std::rethrow_exception(cancelError_);
    try {
        cancel_();
    } catch (...) {
        cancelError_ = std::current_exception();
        // The release store pairs with the acquire load in throwIfCancelled, which can then read
        // cancelError_ without the lock.
        cancelled_.store(true, std::memory_order_release);
        turn_.notify_all();
        throw;
    }
}

void StudyLoop::throwIfCancelled() const {
    if (cancelled_.load(std::memory_order_acquire)) std::rethrow_exception(cancelError_);
}

bool StudyLoop::checkInTurn(Pass& pass, std::size_t i) {
    if (!cancel_) return i <= pass.stop.load();
    std::unique_lock lock(mutex_);
    // The pool hands out indices in order, so every lower piece is already held by some thread.
    // The cancelError_ test frees waiters whose turn will no longer come.
    turn_.wait(lock, [&] { return pass.checked == i || cancelError_ != nullptr; });
    if (cancelError_) {
        pass.errors[i] = cancelError_;
        return false;
    }
    bool run = i <= pass.stop.load();
    if (run) {
        try {
            cancel_();
        } catch (...) {
            cancelError_ = std::current_exception();
            cancelled_.store(true, std::memory_order_release);
            pass.errors[i] = cancelError_;
            lowerTo(pass.stop, i);
            run = false;
        }
    }
    // Counted even when the piece is not run, or the next index would wait forever.
    ++pass.checked;
    turn_.notify_all();
    return run;
}

// If pieces 1 and 2 finish before 0, they settle nothing, and the thread that finishes 0 settles
// all three.
void StudyLoop::settleInOrder(Pass& pass, const std::function<void(std::size_t)>& settle) {
    std::lock_guard lock(pass.settleMutex);
    while (!pass.settleEnded && pass.settled < pass.count &&
           pass.finished[pass.settled].load(std::memory_order_acquire)) {
        const std::size_t k = pass.settled;
        if (pass.errors[k]) {
            pass.settleEnded = true;
            return;
        }
        try {
            settle(k);
        } catch (...) {
            pass.errors[k] = std::current_exception();
            lowerTo(pass.stop, k);
            pass.settleEnded = true;
            return;
        }
        ++pass.settled;
    }
}

void StudyLoop::runPiece(Pass& pass, std::size_t i, const std::function<void(std::size_t)>& piece,
                         const std::function<void(std::size_t)>& settle) {
    if (checkInTurn(pass, i)) {
        const StudyLoop* outer = pieceOwner;
        if (cancel_) pieceOwner = this;
        try {
            piece(i);
        } catch (...) {
            pass.errors[i] = std::current_exception();
            lowerTo(pass.stop, i);
        }
        pieceOwner = outer;
    }
    // Skipped pieces are marked too. They are never settled, because the failure that caused the
    // skip has a lower index and ends the settling there. The release makes errors[i] visible to
    // the settling thread.
    pass.finished[i].store(true, std::memory_order_release);
    if (settle) settleInOrder(pass, settle);
}

void StudyLoop::run(std::size_t count, const std::function<void(std::size_t)>& piece,
                    const std::function<void(std::size_t)>& settle) {
    throwIfCancelled();
    if (count == 0) return;
    Pass pass(count);
    std::exception_ptr poolError;
    try {
        parallelFor(count, [&](std::size_t i) { runPiece(pass, i, piece, settle); }, poolCheck_);
    } catch (...) {
        // Only the pool's check throws here, once the study was cancelled.
        poolError = std::current_exception();
    }
    for (const std::exception_ptr& error : pass.errors) {
        if (error) std::rethrow_exception(error);
    }
    if (poolError) std::rethrow_exception(poolError);
}

}  // namespace vantero
