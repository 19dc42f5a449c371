#pragma once
// Hand-made hourly weather for the irradiance tests: a dark year in which
// single hours get a sun and light.
#include <cmath>

#include "engine/irradiance/hourly_weather.hpp"
#include "engine/irradiance/sun_position.hpp"

namespace vantero::testing {

inline HourlyWeather darkWeather() {
    HourlyWeather w;
    w.G.assign(8760, 0.0);
    w.G0.assign(8760, 0.0);
    w.cosZ.assign(8760, -1.0);
    w.omega.assign(8760, 0.0);
    return w;
}

// Hour index of day number n (1 … 365) and clock hour.
inline std::size_t hourOf(int n, int clockHour) { return static_cast<std::size_t>((n - 1) * 24 + clockHour); }

// Sun at hour angle omega over latitude lat, with global irradiance g.
inline void lightHour(HourlyWeather& w, std::size_t h, double lat, double omega, double g) {
    const int n = static_cast<int>(h / 24) + 1;
    const double delta = solarDeclination(n);
    const double phi = lat * kPi / 180.0;
    const double cosZ = std::sin(delta) * std::sin(phi) + std::cos(delta) * std::cos(phi) * std::cos(omega);
    w.omega[h] = omega;
    w.cosZ[h] = cosZ;
    w.G0[h] = extraterrestrialHorizontal(n, cosZ);
    w.G[h] = g;
}

inline void addMeasuredSeries(HourlyWeather& w) {
    w.DNI.assign(8760, 0.0);
    w.DHI.assign(8760, 0.0);
}

inline void addTemperatureAndWind(HourlyWeather& w, double temperature, double wind) {
    w.temperature.assign(8760, temperature);
    w.wind.assign(8760, wind);
}

}  // namespace vantero::testing
