// Benchmarks measure the calculation with the allocator settings the
// program itself starts with.
#include "workspace/allocator_tuning.hpp"

namespace {
[[maybe_unused]] const bool kTuned = (vantero::keepFreedMemoryForCalculations(), true);
}  // namespace
