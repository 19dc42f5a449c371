// The planning studies on the example project: the storage-size comparison
// with eight priced sizes, the weather-year statistics over 30 historical
// years, and a "calculate" job through the worker beside the same
// calculation called directly (the difference is the job's overhead).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "document/project_document.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/price_status.hpp"
#include "document/site_weather.hpp"
#include "engine/energy/weather_years.hpp"
#include "example_project.hpp"
#include "results/planning_job.hpp"
#include "weather_fixture.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace {

using namespace vantero;
using bench::exampleProject;
using bench::referenceData;

Json sizeOption(double capacity, double power, double cost) {
    return Json{{"capacity", capacity}, {"power", power}, {"cost", cost}, {"replacementCost", 0}};
}

void CompareEightPricedSizes(benchmark::State& state) {
    Json input = Json::object();
    input["data"] = *referenceData();
    input["project"] = exampleProject();
    input["options"] = Json::array({sizeOption(0, 0, 0), sizeOption(3, 1.5, 2900), sizeOption(5, 2.5, 4200),
                                    sizeOption(7.5, 3.5, 5600), sizeOption(10, 5, 7000), sizeOption(12.5, 5, 8300),
                                    sizeOption(15, 6, 9500), sizeOption(20, 8, 12100)});
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = input;  // the worker's own input
        state.ResumeTiming();
        Json result = compareBatterySizes(std::move(copy), nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(CompareEightPricedSizes)->Unit(benchmark::kMillisecond);

// 30 energy-only runs of the example project moved to the set's site.
void AnalyzeThirtyWeatherYears(benchmark::State& state) {
    Json project = exampleProject();
    const Json& set = bench::thirtyYears();
    project["location"]["lat"] = 51.0;
    project["location"]["lon"] = 10.0;
    project["location"]["weather"] = set["years"][0];
    Json months = Json::array();
    for (double month : monthlyGhiFromWeather(set["years"][0])) months.push_back(month);
    project["location"]["ghiMonthly"] = std::move(months);
    project["location"]["weatherYears"] = set;
    project["schemaVersion"] = 20;
    confirmPriceReview(project);
    const CalculationEngine engine(referenceData());
    const Json result = calculateEnergyBalance(engine, project);
    for (auto _ : state) {
        Json analysis = analyzeWeatherYears(engine, project, result);
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(AnalyzeThirtyWeatherYears)->Unit(benchmark::kMillisecond);

void CalculateDirectly(benchmark::State& state) {
    const Json project = exampleProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(CalculateDirectly)->Unit(benchmark::kMillisecond);

// The input is copied in by the caller as a screen does; the answer is
// waited for on the manual main-thread queue.
void CalculateThroughPlanningJob(benchmark::State& state) {
    const Json input = Json{{"data", *referenceData()}, {"project", exampleProject()}};
    auto dispatcher = std::make_shared<ManualDispatcher>();
    for (auto _ : state) {
        BackgroundJob job;
        std::optional<Json> answer;
        runPlanningJob(job, dispatcher, "calculate", input, [&](Json r) { answer = std::move(r); },
                       [](std::exception_ptr error) { std::rethrow_exception(error); });
        dispatcher->runUntil([&] { return answer.has_value() && job.workerEnded(); });
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(CalculateThroughPlanningJob)->Unit(benchmark::kMillisecond);

}  // namespace

