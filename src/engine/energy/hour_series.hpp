#pragma once
// Hourly series of the calculated year as flat arrays.
#include <cstddef>
#include <vector>

namespace vantero {

inline constexpr std::size_t kHoursPerYear = 8760;

// A zero-filled series of the given length.
std::vector<double> newHourSeries(std::size_t length = kHoursPerYear);

}  // namespace vantero
