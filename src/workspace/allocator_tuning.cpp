#include "workspace/allocator_tuning.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantero {

void keepFreedMemoryForCalculations() {
#if defined(__GLIBC__)
    // 32 MiB is glibc's largest mmap threshold; a quarter-hour series of 30
    // years stays below it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

}  // namespace vantero
