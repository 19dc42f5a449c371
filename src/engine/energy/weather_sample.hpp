#pragma once
// Statistics of a small sample of yearly figures: the mean, empirical
// quantiles by linear interpolation, the extremes and the sample spread.
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kQuantileInvalid = "Quantil ungültig.";

// The p-quantile (0 ≤ p ≤ 1) of values, interpolated linearly at (n − 1) × p
// of the sorted copy; an empty list or another p fails with "Quantil ungültig.".
double empiricalQuantile(std::vector<double> values, double p);

// {mean, median, q10, q90, min, max, sampleStdDev, cv} of the number under
// key in each row (anything else counts as 0). cv is sampleStdDev / mean,
// 0 unless the mean is above 0.
Json describeWeatherSample(const Json& rows, std::string_view key);

}  // namespace vantero
