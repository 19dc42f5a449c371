#pragma once
// Stored hourly weather of a project's site: one dataset
// ("vantero.site-weather") and an optional run of historical years
// ("vantero.weather-years"), sealed by a fingerprint.
#include <array>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Throws a FormatError at the first broken rule of a weather dataset.
void validateWeatherDataset(const Json& dataset);
// Fingerprint of the dataset without its own `fingerprint` entry.
std::string weatherFingerprint(const Json& dataset);
// Throws a FormatError unless the set holds leastYears to 30 consecutive
// historical years of one site and one data source. lat and lon may be
// null; the first year's position stands in for them then.
void validateWeatherYears(const Json& weatherYears, const Json& lat, const Json& lon, int leastYears = 2);
// True when the dataset lies within 100 m of the point; false when lat or
// lon is no number.
bool weatherMatchesLocation(const Json& dataset, const Json& lat, const Json& lon);
// Monthly sums of global horizontal irradiation in kWh/m² over the
// 365-day year.
std::array<double, 12> monthlyGhiFromWeather(const Json& dataset);

}  // namespace vantero
