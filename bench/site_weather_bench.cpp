// Stored weather: a 30-year historical set validated as the whole-document
// validation meets it on every save and calculation; the weather service's
// answers read and the cached typical year read back.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "document/json.hpp"
#include "document/site_weather.hpp"
#include "weather_fixture.hpp"
#include "../tests/geodata/pvgis_answers.hpp"
#include "geodata/weather_cache_client.hpp"
#include "geodata/weather_requests.hpp"
#include "geodata/weather_series.hpp"
#include "workspace/background_job.hpp"
#include "workspace/files.hpp"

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

// ---- the weather service's answers and the cache --------------------------

namespace {

const std::string& typicalYearText() {
    static const std::string text = vantero::test::tmyAnswer();
    return text;
}

// A full typical-year answer (8,760 rows) into the stored dataset. Target: under 100 ms.
void BM_ParseTypicalYearAnswer(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseTypicalYearResponse(typicalYearText(), 50.12346, 8.0));
    }
}
BENCHMARK(BM_ParseTypicalYearAnswer)->Unit(benchmark::kMillisecond);

// 30 years (262,800 rows, about 30 MB of text) read in a background job,
// as a multi-year file import runs. Target: under 5 s. peakRssMiB is the
// process's peak resident memory after the runs (the text included).
void BM_ReadThirtyYearsInWorker(benchmark::State& state) {
    vantero::test::SeriesOptions o;
    o.firstYear = 1994;
    o.lastYear = 2023;
    const std::string text = vantero::test::seriesAnswer(o);
    auto dispatcher = std::make_shared<ManualDispatcher>();
    for (auto _ : state) {
        BackgroundJob job;
        bool done = false;
        runBackgroundJob(
            job, dispatcher,
            [](const Json& input, const JobProgress&, const CancellationToken& cancel) -> std::any {
                return readWeatherYearsFile(input.get_ref<const std::string&>(), 50.12346, 8.0,
                                            [&cancel] { cancel.throwIfCancelled(); });
            },
            Json(text), {}, [&](std::any) { done = true; }, [&](std::exception_ptr error) { std::rethrow_exception(error); });
        dispatcher->runUntil([&] { return done; }, std::chrono::minutes(2));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["textMiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadThirtyYearsInWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

// A cached typical year read back and checked. Target: under 50 ms.
void BM_ReadCachedTypicalYear(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantero-weather-bench-" + std::to_string(::getpid()));
    const WeatherCacheClient client(folder, std::make_shared<HttpClient>(), "http://127.0.0.1:9");
    std::filesystem::create_directories(folder);
    writeFileReplacing(client.typicalYearCacheFile(50.12346, 8.0),
                       writeJson(parseTypicalYearResponse(typicalYearText(), 50.12346, 8.0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(client.readCachedTypicalYear(50.12346, 8.0));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadCachedTypicalYear)->Unit(benchmark::kMillisecond);

}  // namespace
