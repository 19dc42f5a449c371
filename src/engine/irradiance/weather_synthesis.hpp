#pragma once
// An hourly year synthesised from twelve monthly irradiation values, with a
// fixed-seed generator so every calculation sees the same day pattern.
#include <array>
#include <cstdint>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/hourly_weather.hpp"

namespace vantero {

struct WeatherRandom {
    std::uint32_t state = 0;
};

// A generator whose state starts at the seed 20260904.
WeatherRandom makeWeatherRandom();
// Mulberry32: a double in [0, 1); advances the state.
double nextWeatherRandom(WeatherRandom& generator);

// Daily totals in Wh/m² of the 365 days, drawn and capped month by month.
std::vector<double> synthesizeDailyTotals(const std::array<double, 12>& ghiMonthlyKwh,
                                          const std::vector<DayRecord>& days, double latitudeDeg);

// G, G0, cosZ and omega of the year. ghiMonthly is a list of twelve values
// in kWh/m²; entries that are not numbers count as 0.
HourlyWeather synthesizeHourlyWeather(const Json& ghiMonthly, const std::vector<DayRecord>& days,
                                      double latitudeDeg, double longitudeDeg);
HourlyWeather synthesizeHourlyWeather(const std::array<double, 12>& ghiMonthlyKwh,
                                      const std::vector<DayRecord>& days, double latitudeDeg,
                                      double longitudeDeg);

}  // namespace vantero
