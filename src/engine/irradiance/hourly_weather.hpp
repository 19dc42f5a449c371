#pragma once
// The hourly weather of the calculated year in local clock time: index j is
// clock hour j mod 24 of day record j div 24.
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

struct HourlyWeather {
    std::vector<double> G;      // global horizontal, W/m²
    std::vector<double> G0;     // extraterrestrial on the horizontal, W/m²
    std::vector<double> cosZ;   // zenith cosine, negative at night
    std::vector<double> omega;  // hour angle, rad
    // Only stored datasets carry these; an empty series is a missing one.
    // A NaN entry of DNI or DHI stands for a null entry of the series.
    std::vector<double> DNI;
    std::vector<double> DHI;
    std::vector<double> temperature;  // °C
    std::vector<double> wind;         // m/s

    bool hasDni() const { return !DNI.empty(); }
    bool hasDhi() const { return !DHI.empty(); }
    bool hasTemperature() const { return !temperature.empty(); }
    bool hasWind() const { return !wind.empty(); }
};

// Throws std::invalid_argument unless G, G0, cosZ and omega hold 8,760
// values and every other series is absent or holds 8,760 too.
void requireHourlyWeatherShape(const HourlyWeather& weather);

// A stored dataset (UTC series of a 365-day year) moved onto the clock
// hours of the calculated year, with the sun geometry of every hour.
HourlyWeather hourlyWeatherFromDataset(const Json& dataset, const std::vector<DayRecord>& days,
                                       double latitudeDeg, double longitudeDeg);

}  // namespace vantero
