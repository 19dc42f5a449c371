// computePvResponse over a synthetic year: one surface, and twenty surfaces
// with the audit record.
#include <benchmark/benchmark.h>

#include "engine/electrical/pv_response_settings.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/pv_response.hpp"
#include "engine/irradiance/weather_synthesis.hpp"

namespace {

using namespace vantero;

constexpr double kLat = 52.5;

const HourlyWeather& weather() {
    static const HourlyWeather w = [] {
        HourlyWeather y = synthesizeHourlyWeather(parseJson("[20,35,76,121,153,160,159,136,92,55,24,15]"),
                                                  buildDayCalendar(2026, false), kLat, 13.4);
        y.temperature.assign(8760, 8.0);
        y.wind.assign(8760, 2.5);
        return y;
    }();
    return w;
}

const CalculationEngine& engine() {
    static const CalculationEngine e(parseJson(R"({"defaults":{"moduleFactor":0.97}})"));
    return e;
}

void OneSurface(benchmark::State& state) {
    const Json system = parseJson(R"({"surfaces":[{"name":"Süd","kwp":9.6,"tilt":35,"azimuth":-5}]})");
    for (auto _ : state) {
        std::vector<double> result = computePvResponse(engine(), weather(), system, kLat);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(OneSurface)->Unit(benchmark::kMillisecond);

void TwentySurfacesWithAudit(benchmark::State& state) {
    Json system = parseJson(R"({"surfaces":[]})");
    Json model = defaultPvResponse();
    model["enabled"] = true;
    ShadingResult shading;
    for (int i = 0; i < 20; ++i) {
        Json surface = Json::object();
        surface["name"] = "Fläche " + std::to_string(i + 1);
        surface["kwp"] = 4.0 + i;
        surface["tilt"] = 10 + i * 2;
        surface["azimuth"] = -90 + i * 9;
        if (i % 4 == 0) surface["pvResponse"] = model;
        system["surfaces"].push_back(surface);
        ShadingSurfaceResult s;
        s.directTransmission = DirectTransmissionTable{12, std::vector<double>(12 * 24, 0.9)};
        s.diffuseTransmission = 0.95;
        shading.surfaces.push_back(std::move(s));
    }
    PvResponseOptions options;
    options.shading = &shading;
    for (auto _ : state) {
        Json audit = Json::object();
        options.audit = &audit;
        std::vector<double> result = computePvResponse(engine(), weather(), system, kLat, options);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(TwentySurfacesWithAudit)->Unit(benchmark::kMillisecond);

}  // namespace
