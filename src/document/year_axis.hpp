#pragma once
// The two interval axes of a calculated year of 365 days.
#include <cstddef>

namespace vantero {

inline constexpr std::size_t kHoursPerYear = 8760;
inline constexpr std::size_t kQuartersPerYear = 35040;

}  // namespace vantero
