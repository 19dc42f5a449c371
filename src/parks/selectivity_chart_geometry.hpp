#pragma once
// Where the selectivity chart draws both time-current bands: log-log axes
// scaled to the data of both curves, 55 px left and 20 px right margin,
// 30 px above and below. The painter of the panel strokes what this gives.
#include <optional>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct ChartPoint {
    double x;
    double y;
};

// One closed band per curve, downstream first: the min times in list order,
// then the max times in reverse. Nothing when a value is not above 0 or the
// data span no width or no height.
std::optional<std::vector<std::vector<ChartPoint>>> selectivityChartBands(const Json& downstream, const Json& upstream,
                                                                          double width, double height);

}  // namespace vantero
