#pragma once
// The synthetic year and the one-surface plant that the PV response
// benchmarks share, with and without the allocator settings.
#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/hourly_weather.hpp"
#include "engine/irradiance/weather_synthesis.hpp"

namespace vantero::bench {

inline constexpr double kPvLatitude = 52.5;

inline const HourlyWeather& pvWeather() {
    static const HourlyWeather w = [] {
        HourlyWeather y = synthesizeHourlyWeather(parseJson("[20,35,76,121,153,160,159,136,92,55,24,15]"),
                                                  buildDayCalendar(2026, false), kPvLatitude, 13.4);
        y.temperature.assign(8760, 8.0);
        y.wind.assign(8760, 2.5);
        return y;
    }();
    return w;
}

inline const CalculationEngine& pvEngine() {
    static const CalculationEngine e(parseJson(R"({"defaults":{"moduleFactor":0.97}})"));
    return e;
}

inline Json oneSurfaceSystem() {
    return parseJson(R"({"surfaces":[{"name":"Süd","kwp":9.6,"tilt":35,"azimuth":-5}]})");
}

}  // namespace vantero::bench
