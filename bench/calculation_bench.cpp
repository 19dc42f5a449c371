// calculateProject end to end: the example project (hourly, storage, three
// scenarios over 20 years, the run without storage), the reuse path after
// an economics change, and a 30-year quarter-hour project with a measured
// load profile and storage.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/price_status.hpp"
#include "example_project.hpp"

namespace {

using namespace vantero;
using bench::exampleProject;
using bench::referenceData;

// 4,800 kWh of a household with a morning and an evening peak, measured in
// quarter hours whose four values differ but add up to the hour.
Json measuredQuarterHourProject() {
    Json p = exampleProject();
    Json hourly = Json::array();
    Json quarters = Json::array();
    double total = 0.0;
    for (int h = 0; h < 8760; ++h) {
        const int hour = h % 24;
        const double shape = 0.25 + 0.35 * std::exp(-std::pow(hour - 7.5, 2) / 4.0) +
                             0.6 * std::exp(-std::pow(hour - 19.0, 2) / 6.0) + 0.05 * std::sin(h * 0.37);
        const double kwh = std::round(shape * 1000.0) / 1000.0;
        const double q0 = std::round(kwh * 0.3 * 1e6) / 1e6;
        const double q1 = std::round(kwh * 0.2 * 1e6) / 1e6;
        const double q2 = std::round(kwh * 0.25 * 1e6) / 1e6;
        const double q3 = kwh - q0 - q1 - q2;
        hourly.push_back(kwh);
        for (double q : {q0, q1, q2, q3}) quarters.push_back(q);
        total += kwh;
    }
    Json measured = Json::object();
    measured["source"] = "Zählerdaten Netzbetreiber";
    measured["year"] = 2025;
    measured["timeBasis"] = "local-normalized";
    measured["intervalMinutes"] = 15;
    measured["unit"] = "kwh";
    measured["originalKwh"] = total;
    measured["hourlyKwh"] = std::move(hourly);
    measured["intervalKwh"] = std::move(quarters);
    p["consumption"]["profile"] = "measured";
    p["consumption"]["annualKwh"] = total;
    p["consumption"]["measured"] = std::move(measured);
    p["economics"]["horizon"] = 30;
    p["schemaVersion"] = 18;
    confirmPriceReview(p);
    return p;
}

void ExampleProject(benchmark::State& state) {
    const Json project = exampleProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ExampleProject)->Unit(benchmark::kMillisecond);

// A changed price increase: only the cash flows run again. The copy of the
// cache is the worker's own input and stays outside the timing.
void ReusePath(benchmark::State& state) {
    const Json project = exampleProject();
    const Json cached = calculateProject(referenceData(), project);
    Json changed = project;
    changed["scenarios"][1]["priceIncrease"] = 0.045;
    for (auto _ : state) {
        state.PauseTiming();
        Json input = cached;
        state.ResumeTiming();
        Json result = calculateProject(referenceData(), changed, std::move(input));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ReusePath)->Unit(benchmark::kMillisecond);

void QuarterHourMeasured30Years(benchmark::State& state) {
    const Json project = measuredQuarterHourProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(QuarterHourMeasured30Years)->Unit(benchmark::kMillisecond);

}  // namespace

