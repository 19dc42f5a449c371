#include "engine/energy/hour_series.hpp"

namespace vantero {

std::vector<double> newHourSeries(std::size_t length) { return std::vector<double>(length, 0.0); }

}  // namespace vantero
