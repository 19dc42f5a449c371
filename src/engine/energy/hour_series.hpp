#pragma once
// Hourly series of the calculated year as flat arrays.
#include <cstddef>
#include <span>
#include <vector>

#include "document/year_axis.hpp"

namespace vantero {

// A zero-filled series of the given length.
std::vector<double> newHourSeries(std::size_t length = kHoursPerYear);
// Sum of the values in order, starting at 0.0 (same unit as the values).
double sumSeries(std::span<const double> values);

}  // namespace vantero
