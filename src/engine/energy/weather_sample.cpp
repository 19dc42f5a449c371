/*
 * Condenses one figure per row into a record of statistics; describeWeatherSample collects the
 * numbers and leaves median, q10 and q90 to empiricalQuantile, which sorts its own copy.
 */
#include "engine/energy/weather_sample.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

double empiricalQuantile(std::vector<double> values, double p) {
    // Written so that a NaN p fails as well.
    requireCondition(!values.empty() && p >= 0.0 && p <= 1.0, kQuantileInvalid);
    std::sort(values.begin(), values.end());
    // Five values at p = 0.9 give h = 3.6, so the result lies 0.6 of the way from values[3] to
    // values[4]; a whole h makes lo and hi equal.
    const double h = static_cast<double>(values.size() - 1) * p;
    const double lo = std::floor(h);
    const double hi = std::ceil(h);
    const double low = values[static_cast<std::size_t>(lo)];
    return low + (values[static_cast<std::size_t>(hi)] - low) * (h - lo);
}

Json describeWeatherSample(const Json& rows, std::string_view key) {
    std::vector<double> values;
    if (rows.is_array()) {
        values.reserve(rows.size());
        for (const Json& row : rows) values.push_back(readNumber(jsonAt(row, key)));
    }
    const double n = static_cast<double>(values.size());
    double sum = 0.0;
    for (double v : values) sum += v;
    const double mean = sum / n;

    Json record = Json::object();
    record["mean"] = mean;
    // An empty list fails in this call, before min_element and max_element below would return an
    // end iterator to dereference.
    record["median"] = empiricalQuantile(values, 0.5);
    record["q10"] = empiricalQuantile(values, 0.1);
    record["q90"] = empiricalQuantile(values, 0.9);
    record["min"] = *std::min_element(values.begin(), values.end());
    record["max"] = *std::max_element(values.begin(), values.end());
    double squares = 0.0;
    for (double v : values) squares += (v - mean) * (v - mean);
    const double spread = std::sqrt(squares / (n - 1.0));
    record["sampleStdDev"] = spread;
    record["cv"] = mean > 0.0 ? spread / mean : 0.0;
    return record;
}

}  // namespace vantero
