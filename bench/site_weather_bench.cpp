// Validation of stored weather: a 30-year historical set as the
// whole-document validation meets it on every save and calculation.
#include <benchmark/benchmark.h>

#include "document/json.hpp"
#include "document/site_weather.hpp"
#include "weather_fixture.hpp"

using namespace vantero;
using vantero::bench::thirtyYears;

namespace {


void BM_ValidateWeatherYears30(benchmark::State& state) {
    const Json& set = thirtyYears();
    for (auto _ : state) {
        validateWeatherYears(set, Json(51.0), Json(10.0));
    }
}
BENCHMARK(BM_ValidateWeatherYears30)->Unit(benchmark::kMillisecond);

void BM_WeatherFingerprint30(benchmark::State& state) {
    const Json& set = thirtyYears();
    for (auto _ : state) {
        for (const Json& year : set["years"]) benchmark::DoNotOptimize(weatherFingerprint(year));
    }
}
BENCHMARK(BM_WeatherFingerprint30)->Unit(benchmark::kMillisecond);

}  // namespace
