// Validating the largest records the plan and the park allow: an electrician
// plan of 200 cables with 100 route points each and a park with a full hourly
// market profile. Both run on every save of such a project.
#include <string>

#include <benchmark/benchmark.h>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "parks/ground_park.hpp"

namespace {

using vantero::Json;

Json largestPlan() {
    Json plan = vantero::defaultElectricalDesign();
    plan["enabled"] = true;
    for (int i = 0; i < 200; ++i) {
        Json cable = vantero::newCableRecord(std::to_string(i) + "-W");
        for (int p = 0; p < 100; ++p) cable["route"].push_back(Json::array({p * 1.5, p * -0.5, 0.25}));
        plan["cables"].push_back(std::move(cable));
    }
    return plan;
}

Json marketPark() {
    Json park = vantero::defaultGroundPark();
    park["contract"]["kind"] = "market";
    Json prices = Json::array();
    Json limits = Json::array();
    for (int h = 0; h < 8760; ++h) {
        prices.push_back(5.0 + (h % 24) * 0.5);
        limits.push_back(750.0);
    }
    park["market"] = Json::object({{"version", 1}, {"timeBasis", "CET-fixed"}, {"source", "Prognose"},
                                   {"sourceDate", ""}, {"referenceYear", 2025}, {"pricesCt", prices},
                                   {"exportLimitsKw", limits}, {"curtailBelowCt", 0.0},
                                   {"storage", Json::object({{"enabled", false}, {"source", ""}})}});
    return Json::object({{"schemaVersion", 17}, {"system", Json::object({{"installationType", "ground"}})},
                         {"groundPark", park}});
}

void BM_ValidateLargestPlan(benchmark::State& state) {
    const Json plan = largestPlan();
    for (auto _ : state) vantero::validateElectricalDesign(plan);
}
BENCHMARK(BM_ValidateLargestPlan)->Unit(benchmark::kMicrosecond);

void BM_ValidateMarketPark(benchmark::State& state) {
    const Json project = marketPark();
    for (auto _ : state) vantero::validateGroundPark(project);
}
BENCHMARK(BM_ValidateMarketPark)->Unit(benchmark::kMicrosecond);

}  // namespace
