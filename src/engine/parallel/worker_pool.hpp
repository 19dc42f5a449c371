#pragma once
// One pool of worker threads for the engines' long runs. Work that splits
// into independent pieces (hours, modules, candidates, years, sizes) runs
// through parallelFor: each piece writes its own slot and the caller adds
// the slots up in index order afterwards, so a result never depends on how
// many threads ran it.
#include <cstddef>
#include <functional>

#include "engine/energy/study_cancel.hpp"

namespace vantero {

// Threads a parallelFor may use, the calling one included: the machine's
// cores, capped by the environment variable VANTERO_THREADS when it holds a
// positive number, and by setCalculationThreadLimit; at least 1.
std::size_t calculationThreadCount();
// Caps the thread count (tests and benchmarks compare counts); 0 lifts the cap.
void setCalculationThreadLimit(std::size_t limit);

// Called after each finished piece with the number finished so far; calls
// never overlap and the number only grows.
using PiecesDone = std::function<void(std::size_t finished)>;

// Runs piece(i) for every i in [0, count) on the calling thread and the
// pool's workers and returns when all have finished. Pieces are taken in
// index order. The cancel check runs before each piece; a parallelFor
// inside a piece that has no check of its own uses the enclosing one, so a
// cancel reaches the innermost loop. When a piece or a check throws, no
// piece of a higher index starts, and once the running ones are done the
// exception of the lowest index is rethrown: the one a plain loop would have
// met first.
void parallelFor(std::size_t count, const std::function<void(std::size_t index)>& piece,
                 const CancelCheck& cancel = {}, const PiecesDone& done = {});

// Runs work on the calling thread with cancel as the check that every
// parallelFor inside it inherits: for a caller that holds a check but calls
// code that takes none. Throws what work or the check throws.
void withCancelCheck(const CancelCheck& cancel, const std::function<void()>& work);

}  // namespace vantero
