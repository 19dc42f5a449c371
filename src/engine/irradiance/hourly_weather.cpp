/*
 * Turns a weather dataset in UTC hours into series by local clock hour and adds the sun's position
 * and extraterrestrial irradiance for the same hours. The day calendar supplies the clock shift of
 * each day, so it must cover the same 365 days in order. The shape check stands apart from this
 * conversion and guards weather records whatever their source.
 */
#include "engine/irradiance/hourly_weather.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/energy/hour_series.hpp"
#include "engine/irradiance/sun_position.hpp"

namespace vantero {

namespace {

// A dataset list as 8,760 doubles; entries that are missing or not numbers
// count as 0.
std::vector<double> readUtcSeries(const Json& list) {
    std::vector<double> out = newHourSeries();
    if (!list.is_array()) return out;
    // Surplus entries are ignored, and a short list leaves the remaining hours at their initial
    // value.
    const std::size_t n = std::min(list.size(), kHoursPerYear);
    for (std::size_t i = 0; i < n; ++i) {
        const Json& v = list[i];
        if (v.is_number()) out[i] = v.get<double>();
    }
    return out;
}

// The day loop indexes the calendar without bounds checks, so this has to run before it.
void requireFullYear(const std::vector<DayRecord>& days) {
    if (days.size() != 365) throw std::invalid_argument("day calendar must hold 365 days");
}

}  // namespace

// Irradiance and sun geometry are mandatory. The beam, diffuse, temperature and wind series may be
// empty, but a partly filled one is refused.
void requireHourlyWeatherShape(const HourlyWeather& weather) {
    const auto full = [](const std::vector<double>& s) { return s.size() == kHoursPerYear; };
    const auto optional = [](const std::vector<double>& s) { return s.empty() || s.size() == kHoursPerYear; };
    if (!full(weather.G) || !full(weather.G0) || !full(weather.cosZ) || !full(weather.omega) ||
        !optional(weather.DNI) || !optional(weather.DHI) || !optional(weather.temperature) ||
        !optional(weather.wind)) {
        throw std::invalid_argument("hourly weather must hold 8760 values per series");
    }
}

HourlyWeather hourlyWeatherFromDataset(const Json& dataset, const std::vector<DayRecord>& days,
                                       double latitudeDeg, double longitudeDeg) {
    requireFullYear(days);
    const Json& series = jsonAt(dataset, "series");
    const std::vector<double> ghi = readUtcSeries(jsonAt(series, "ghi"));
    const std::vector<double> dni = readUtcSeries(jsonAt(series, "dni"));
    const std::vector<double> dhi = readUtcSeries(jsonAt(series, "dhi"));
    const std::vector<double> temperature = readUtcSeries(jsonAt(series, "temperature"));
    const std::vector<double> wind = readUtcSeries(jsonAt(series, "wind"));
    const Json& offsetValue = jsonAt(dataset, "irradianceOffsetHours");
    // Moves only the moment at which the sun is evaluated, not the dataset hour that is read, so
    // fractions such as 0.5 are fine.
    const double offset = offsetValue.is_number() ? offsetValue.get<double>() : 0.0;

    HourlyWeather w;
    w.G = newHourSeries();
    w.G0 = newHourSeries();
    w.cosZ = newHourSeries();
    w.omega = newHourSeries();
    w.DNI = newHourSeries();
    w.DHI = newHourSeries();
    w.temperature = newHourSeries();
    w.wind = newHourSeries();

    const double phi = latitudeDeg * kPi / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const int hours = static_cast<int>(kHoursPerYear);
    for (int d = 0; d < 365; ++d) {
        const int n = d + 1;
        // Hours clock time is ahead of UTC, constant within a day. Because it changes at midnight,
        // the first hour of the March switch day reads the same UTC hour as the hour before it,
        // and the October change skips one.
        const int z = days[static_cast<std::size_t>(d)].dst ? 2 : 1;
        const double delta = solarDeclination(n);
        const double sinDelta = std::sin(delta);
        const double cosDelta = std::cos(delta);
        const double e = equationOfTime(n);
        // Follows the changing distance to the sun: about 1412 W/m² in early January and 1322 in
        // early July.
        const double g0Factor = 1367.0 * (1.0 + 0.033 * std::cos(2.0 * kPi * n / 365.0));
        for (int hour = 0; hour < 24; ++hour) {
            // With z = 1, hour 0 becomes -1 and wraps to 8759. The remainder alone would stay
            // negative, so the length is added before the second one.
            const int j = d * 24 + hour;
            // Clock hour j shows UTC hour j − z; the first clock hours of the
            // year take the last UTC hours of the same dataset.
            const int s = ((j - z) % hours + hours) % hours;
            const std::size_t js = static_cast<std::size_t>(j);
            const std::size_t ss = static_cast<std::size_t>(s);
            w.G[js] = ghi[ss];
            w.DNI[js] = dni[ss];
            w.DHI[js] = dhi[ss];
            w.temperature[js] = temperature[ss];
            w.wind[js] = wind[ss];
            // Hour angle from solar noon, 15 degrees per hour, with e in minutes. Hour 13 with z =
            // 1, offset 0.5, longitude 15 and e = 0 gives 1.5 hours, or 22.5 degrees. The value is
            // not wrapped at midnight, which the cosine does not notice.
            const double omega =
                (hour - z + offset + longitudeDeg / 15.0 + e / 60.0 - 12.0) * 15.0 * kPi / 180.0;
            w.omega[js] = omega;
            const double cosZ = sinDelta * sinPhi + cosDelta * cosPhi * std::cos(omega);
            // Kept negative while the sun is below the horizon; only G0 is cut to 0.
            w.cosZ[js] = cosZ;
            w.G0[js] = cosZ > 0.0 ? g0Factor * cosZ : 0.0;
        }
    }
    return w;
}

}  // namespace vantero
