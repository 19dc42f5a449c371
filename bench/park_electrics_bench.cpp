// Ground-park electrics: the string assignment with its fingerprint (run in
// every save worker), cable evaluation and the infrastructure check.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/support/park_fixtures.hpp"
#include "design/cable_run.hpp"
#include "design/design_options.hpp"
#include "design/park_string_check.hpp"
#include "design/park_strings.hpp"
#include "parks/park_infrastructure.hpp"

namespace vantero {
namespace {

using namespace park_fixtures;

// 4 units in 3 groups sharing one surface of 600 modules in strings of 20.
void BM_AssignParkStrings600Modules(benchmark::State& state) {
    Json project = design_fixtures::designProject({600});
    const Json blocks = Json::array({block("a", 2, Json::array({allocation(0, 14, 20)})),
                                     block("b", 1, Json::array({allocation(0, 8, 20)})),
                                     block("c", 1, Json::array({allocation(0, 8, 20)}))});
    project["groundPark"] = Json{{"enabled", true}, {"blocks", blocks}};
    const Json inverter = parkInverter("wr", 10, 2);
    Json parkEquipment = Json::array();
    for (const Json& b : blocks) parkEquipment.push_back(equipment(b["id"], inverter));
    const Json module = parkModule();
    const Json options = defaultDesignOptions();
    for (auto _ : state) {
        benchmark::DoNotOptimize(assignParkStrings(project, module, parkEquipment, options));
        benchmark::DoNotOptimize(fingerprintParkStringInputs(project, module, parkEquipment, options));
    }
}
BENCHMARK(BM_AssignParkStrings600Modules)->Unit(benchmark::kMillisecond);

void BM_Evaluate200SegmentedCables(benchmark::State& state) {
    Json cables = Json::array();
    for (int c = 0; c < 200; ++c) {
        char id[16];
        std::snprintf(id, sizeof id, "k%d", c);
        Json cable = parkCable(id, 690.0);
        // A fully documented cable: protection and short-circuit data given.
        cable["current"] = 150.0;
        cable["in"] = 160.0;
        cable["i2"] = 232.0;
        cable["faultKa"] = 10.0;
        cable["tripSeconds"] = 0.1;
        cable["k"] = 115.0;
        cable["segments"] = Json::array();
        for (int s = 0; s < 24; ++s) {
            cable["segments"].push_back(Json{{"length", 10.0 + s}, {"section", 95.0}, {"temperature", 70.0},
                                             {"r20OhmKm", 0.193}, {"reactance", 0.08}, {"izBase", 280.0},
                                             {"temperatureFactor", 0.95}, {"groupFactor", 0.8},
                                             {"installationFactor", 1.0}, {"parallel", 1 + s % 3},
                                             {"source", "Datenblatt"}, {"installation", "Erde"}});
        }
        cables.push_back(std::move(cable));
    }
    for (auto _ : state) {
        for (const Json& cable : cables) benchmark::DoNotOptimize(evaluateCableRun(cable));
    }
}
BENCHMARK(BM_Evaluate200SegmentedCables)->Unit(benchmark::kMillisecond);

void BM_CheckCompleteParkInfrastructure(benchmark::State& state) {
    const Json project = completePark();
    for (auto _ : state) benchmark::DoNotOptimize(checkParkElectricalInfrastructure(project));
}
BENCHMARK(BM_CheckCompleteParkInfrastructure)->Unit(benchmark::kMillisecond);

// The trial on "Verschaltung" runs on the screen's thread at every refresh
// whose inputs changed. Worst case: one group of two units with a string
// more than their inputs hold, so the search spends its whole budget.
void BM_ParkStringTrialSpendingItsBudget(benchmark::State& state) {
    const Json project = storedPark(2, 10.0, 17);
    for (auto _ : state) benchmark::DoNotOptimize(checkParkStrings(project));
}
BENCHMARK(BM_ParkStringTrialSpendingItsBudget)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
