/*
 * Allocates zero-filled hour series and adds series up in plain order; neither function keeps any
 * state.
 */
#include "engine/energy/hour_series.hpp"

namespace vantero {

std::vector<double> newHourSeries(std::size_t length) { return std::vector<double>(length, 0.0); }

double sumSeries(std::span<const double> values) {
    double sum = 0.0;
    for (const double v : values) sum += v;
    return sum;
}

}  // namespace vantero
