// The electrician plan advisors: the cabinet assessment stamp over a
// quarter-hour consumption series, the metering concept advice, and the
// planned strings check of 32 strings over a 10,000-module roof layout.
#include <benchmark/benchmark.h>

#include <string>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/metering_advisor.hpp"
#include "electrician_plan/planned_generation.hpp"

namespace vantero {
namespace {

// Common base for the benchmarks here. It is returned by value, so each caller can add its own
// sections without affecting the others.
Json planProject() {
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    plan["voltageLevel"] = "lv";
    return Json::object({{"electricalDesign", plan},
                         {"system", Json::object({{"moduleCount", 10000}, {"modulePowerWp", 440}})},
                         {"battery", Json::object({{"enabled", true}, {"coupling", "dc"}})},
                         {"economics", Json::object({{"fullFeedIn", false}})}});
}

void BM_CabinetAssessmentStampQuarterHourSeries(benchmark::State& state) {
    Json project = planProject();
    Json series = Json::array();
    // 35040 is 365 days of 96 quarter hours. The cycle of 97 is out of step with the day, and the
    // small rising term keeps its repeats apart: entry 0 is 0.05 and entry 97 is 0.0500097. The
    // series therefore has no identical days.
    for (int i = 0; i < 35040; ++i) series.push_back(0.05 + 0.001 * (i % 97) + 1e-7 * i);
    project["consumption"] = Json::object({{"annualKwh", 4200}, {"quarterHourKwh", std::move(series)}});
    for (auto _ : state) benchmark::DoNotOptimize(computeCabinetAssessmentStamp(project));
}
BENCHMARK(BM_CabinetAssessmentStampQuarterHourSeries)->Unit(benchmark::kMillisecond);

void BM_RecommendMeteringConcept(benchmark::State& state) {
    Json project = planProject();
    // These answers come on top of the enabled DC battery from planProject, so the advice has
    // storage, grid charging and the building record to weigh together.
    project["electricalDesign"]["meteringAdvisor"] = Json::object({{"gridCharging", "yes"}});
    project["ggv"] = Json::object({{"enabled", true}, {"inputMode", "building"}, {"unitCount", 40},
                                   {"participantCount", 30}, {"annualBuildingKwh", 120000}});
    for (auto _ : state) benchmark::DoNotOptimize(recommendMeteringConcept(project));
}
BENCHMARK(BM_RecommendMeteringConcept)->Unit(benchmark::kMicrosecond);

// Four surfaces of 2,500 modules; 32 stamped strings of 300 modules.
Json plannedProject() {
    Json project = planProject();
    project["planner"] = Json::object({{"moduleId", "mod-a"}});
    Json surfaces = Json::array();
    for (int s = 0; s < 4; ++s) {
        Json modules = Json::array();
        // The modules form a grid of 50 columns and 50 rows; k = 51 lands in column 1, row 1 at
        // (1.63, 2.26). The four surfaces use the same coordinates.
        for (int k = 0; k < 2500; ++k) modules.push_back(Json::array({0.5 + 1.13 * (k % 50), 0.5 + 1.76 * (k / 50)}));
        std::string name = "Dach ";
        name += std::to_string(s + 1);
        surfaces.push_back(Json::object({{"name", std::move(name)}, {"modules", std::move(modules)}}));
    }
    project["roof"] = Json::object({{"spec", Json::object({{"kind", "pitched"}})}, {"surfaces", std::move(surfaces)}});
    Json record = defaultPlannedGeneration();
    record["enabled"] = true;
    record["inverterName"] = "WR 100 kW";
    record["units"] = 4;
    Json strings = Json::array();
    // Module ranges count from 1 and include both ends, device and mppt count from 1 too, but
    // roofIndex counts from 0. For n = 13 this gives S14 on device 2, mppt 6, roofIndex 1 with
    // modules 1501-1800. The eighth string ends at 2400, so 100 modules of each surface stay
    // without a string.
    for (int n = 0; n < 32; ++n) {
        // Eight strings per surface and inverter, 300 modules each.
        const int first = (n % 8) * 300 + 1;
        std::string id = "S";
        id += std::to_string(n + 1);
        strings.push_back(Json::object({{"id", std::move(id)},
                                        {"device", n / 8 + 1},
                                        {"mppt", n % 8 + 1},
                                        {"roofIndex", n / 8},
                                        {"modules", std::to_string(first) + "-" + std::to_string(first + 299)}}));
    }
    record["strings"] = std::move(strings);
    // The edit is handed the whole project, so planner and roof must be in place before this call.
    // Changing the roof afterwards would leave strings that were entered for a different layout.
    project["electricalDesign"]["singleLine"] =
        Json::object({{"plannedGeneration", applyPlannedGenerationEdit(project, record)}});
    return project;
}

void BM_CheckPlannedStrings32Over10000Modules(benchmark::State& state) {
    const Json project = plannedProject();
    // A trial call before timing makes sure the plan is in the expected state. If the result does
    // not have exactly two entries, the run is marked as an error and the loop body is not
    // executed, so no misleading time is reported.
    if (checkPlannedStrings(project).size() != 2) state.SkipWithError("planned strings not current");
    for (auto _ : state) benchmark::DoNotOptimize(checkPlannedStrings(project));
}
BENCHMARK(BM_CheckPlannedStrings32Over10000Modules)->Unit(benchmark::kMillisecond);

// The share of the check above that hashes the layout.
void BM_RoofLayoutStamp10000Modules(benchmark::State& state) {
    // Uses the same project as the check benchmark, so the two times can be set against each other
    // directly.
    const Json project = plannedProject();
    for (auto _ : state) benchmark::DoNotOptimize(computeRoofLayoutStamp(project));
}
BENCHMARK(BM_RoofLayoutStamp10000Modules)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
