#pragma once
// Arrays of the 8,760 hours of a year, carved from one allocation that a
// call makes up front and keeps to its end.
//
// One block per call instead of one vector per array keeps the call's speed
// free of process-wide allocator settings: glibc hands a freed block back to
// the system only while it is large against its own thresholds, which it
// raises to the size of a large block freed once. Many arrays of about
// 70 kB each stay below those thresholds and are given back and faulted in
// again on every call.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "document/year_axis.hpp"

namespace vantero {

class HourBlock {
public:
    HourBlock() = default;
    // Room for `arrays` arrays; their values are not set.
    explicit HourBlock(std::size_t arrays)
        : storage_(arrays > 0 ? std::make_unique_for_overwrite<double[]>(arrays * kHoursPerYear) : nullptr),
          capacity_(arrays) {}

    // The next array of the block, its values not set.
    double* take() {
        if (taken_ >= capacity_) {
            throw std::logic_error("hour block holds only " + std::to_string(capacity_) + " arrays");
        }
        return storage_.get() + kHoursPerYear * taken_++;
    }

    // The array of slot, taken from the block while slot is still null:
    // buffers that a call fills anew for each plane or surface.
    double* takeOnce(double*& slot) {
        if (slot == nullptr) slot = take();
        return slot;
    }

    std::size_t capacity() const { return capacity_; }

private:
    std::unique_ptr<double[]> storage_;
    std::size_t capacity_ = 0;
    std::size_t taken_ = 0;
};

}  // namespace vantero
