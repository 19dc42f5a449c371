#pragma once
// Process-wide allocator settings for the calculation's memory pattern.

namespace vantero {

// Every calculation runs on a fresh worker thread and allocates its hourly
// series anew; by default glibc hands that memory back after each run and
// faults it in again on the next, which costs more than the arithmetic.
// Keeps freed memory for the next run instead. Call once at start-up,
// before any thread is started.
void keepFreedMemoryForCalculations();

}  // namespace vantero
