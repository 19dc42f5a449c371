/*
 * Turns two trip time bands into closed outlines in chart pixels. All points are first converted
 * to logarithms while a common range is gathered, then both bands are scaled with it so that they
 * stay comparable. Without a usable range there is no chart.
 */
#include "parks/selectivity_chart_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantero {

namespace {

struct Band {
    std::vector<double> current, min, max;
};

// The empty list is static so that the returned reference stays valid after the call.
const Json& listOrEmpty(const Json& value) {
    static const Json kEmpty = Json::array();
    return value.is_array() ? value : kEmpty;
}

}  // namespace

std::optional<std::vector<std::vector<ChartPoint>>> selectivityChartBands(const Json& downstream, const Json& upstream,
                                                                          double w, double h) {
    Band bands[2];
    const Json* curves[2] = {&listOrEmpty(downstream), &listOrEmpty(upstream)};
    double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
    for (int k = 0; k < 2; ++k) {
        for (const Json& point : *curves[k]) {
            const double c = readNumber(jsonAt(point, "current"));
            const double lo = readNumber(jsonAt(point, "min"));
            const double hi = readNumber(jsonAt(point, "max"));
            // Logarithms need positive values; the negated form also catches NaN.
            if (!(c > 0.0 && lo > 0.0 && hi > 0.0)) return std::nullopt;
            bands[k].current.push_back(std::log(c));
            bands[k].min.push_back(std::log(lo));
            bands[k].max.push_back(std::log(hi));
            xMin = std::min(xMin, std::log(c));
            xMax = std::max(xMax, std::log(c));
            yMin = std::min({yMin, std::log(lo), std::log(hi)});
            yMax = std::max({yMax, std::log(lo), std::log(hi)});
        }
    }
    // Also covers two empty curves, where the limits are still infinite and reversed.
    if (!(xMax > xMin) || !(yMax > yMin)) return std::nullopt;
    // With w = 475 the plot is 400 wide, from x = 55 to 455.
    const auto px = [&](double lnC) { return (lnC - xMin) / (xMax - xMin) * (w - 75.0) + 55.0; };
    const auto py = [&](double lnT) { return h - 30.0 - (lnT - yMin) / (yMax - yMin) * (h - 60.0); };
    std::vector<std::vector<ChartPoint>> out;
    for (const Band& band : bands) {
        std::vector<ChartPoint> path;
        const std::size_t n = band.current.size();
        for (std::size_t i = 0; i < n; ++i) path.push_back({px(band.current[i]), py(band.min[i])});
        // Returns along the maximum from right to left, so the outline does not cross itself.
        for (std::size_t i = n; i-- > 0;) path.push_back({px(band.current[i]), py(band.max[i])});
        out.push_back(std::move(path));
    }
    return out;
}

}  // namespace vantero
