#pragma once
// A study's loop over independent pieces (layout candidates, device
// combinations, weather years, storage sizes) on the worker pool that looks
// from outside like the plain loop it replaces: the study's cancel check
// runs once before each piece in index order, the pieces are settled in
// index order (that is where progress messages go out), and the failure
// thrown is the one the plain loop would have met first.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

#include "engine/energy/study_cancel.hpp"

namespace vantero {

class StudyLoop {
public:
    explicit StudyLoop(CancelCheck cancel);
    StudyLoop(const StudyLoop&) = delete;
    StudyLoop& operator=(const StudyLoop&) = delete;

    // The study's check for calls made inside a piece: calls never overlap,
    // and once it has thrown it throws the same again without asking.
    // Loops inside a piece inherit it without being handed it.
    const CancelCheck& check() const { return check_; }

    // Runs piece(i) for every i in [0, count) side by side, and settle(i) in
    // index order, one call at a time, once pieces 0 … i are done. The
    // check, a piece or a settle that throws ends the loop: later pieces do
    // not start, the running ones finish, and the exception of the lowest
    // index is rethrown. Once the check has thrown, every later run throws.
    void run(std::size_t count, const std::function<void(std::size_t index)>& piece,
             const std::function<void(std::size_t index)>& settle = {});

private:
    struct Pass;
    void runPiece(Pass& pass, std::size_t i, const std::function<void(std::size_t)>& piece,
                  const std::function<void(std::size_t)>& settle);
    bool checkInTurn(Pass& pass, std::size_t i);
    void settleInOrder(Pass& pass, const std::function<void(std::size_t)>& settle);
    void ask();
    void throwIfCancelled() const;

    CancelCheck cancel_;
    CancelCheck check_;      // handed to calls inside pieces
    CancelCheck poolCheck_;  // the pool's check for this loop and the loops inside its pieces

    std::mutex mutex_;  // serializes the cancel check; guards cancelError_ and the turn
    std::condition_variable turn_;
    std::exception_ptr cancelError_;
    std::atomic<bool> cancelled_{false};  // set once cancelError_ is
};

}  // namespace vantero
