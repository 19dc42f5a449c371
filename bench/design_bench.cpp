// The string and inverter design search: the full catalog search of the
// string design screen, and the worst one-inverter search of an adoption,
// which runs on the main thread.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/design_fixtures.hpp"
#include "design/design_options.hpp"
#include "design/string_design.hpp"

namespace vantero {
namespace {

using design_fixtures::designProject;
using design_fixtures::inverterVariant;

// Two roof faces of 40 modules against 500 inverter articles of varied
// power and tracker counts; most fit with one or two devices.
void BM_DesignSearch500Inverters(benchmark::State& state) {
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    const Json project = designProject({40, 40});
    const Json module = design_fixtures::releasedModule();
    Json products = Json::array();
    for (int i = 0; i < 500; ++i) {
        products.push_back(inverterVariant("inv-" + std::to_string(i), [i](Json& a) {
            Json& e = a["electrical"];
            e["acKw"] = 8.0 + (i % 13);
            e["maxPvKw"] = 12.0 + (i % 17);
            a["price"] = 1500 + 10 * i;
            Json tracker = e["trackers"][1];
            tracker["maxPvKw"] = 6.0 + (i % 5);
            e["trackers"] = Json::array();
            for (int t = 0; t < 2 + i % 3; ++t) e["trackers"].push_back(tracker);
        }));
    }
    const Json options = defaultDesignOptions();
    std::size_t proposals = 0;
    for (auto _ : state) {
        const Json result = designStringsAndInverters(project, module, products, options, Json());
        proposals = result["matches"].size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["proposals"] = static_cast<double>(proposals);
}
BENCHMARK(BM_DesignSearch500Inverters)->Unit(benchmark::kMillisecond);

// One inverter whose every unit count runs out of steps: 25 faces of four
// modules on at most 4 × 6 trackers of one string each.
void BM_AdoptionWorstCaseOneInverter(benchmark::State& state) {
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    const Json project = designProject(std::vector<int>(25, 4));
    const Json module = design_fixtures::releasedModule();
    const Json inverter = design_fixtures::sixSingleStringTrackers("crowded", 60.0);
    const Json products = Json::array({inverter});
    const Json options = defaultDesignOptions();
    std::string reason;
    for (auto _ : state) {
        const Json result = designStringsAndInverters(project, module, products, options, Json());
        reason = result["rejected"].empty() ? "" : result["rejected"][0]["reason"].get<std::string>();
        benchmark::DoNotOptimize(result);
    }
    if (reason != "Suchgrenze erreicht; Aufteilung manuell prüfen.") state.SkipWithError("not the worst case");
}
BENCHMARK(BM_AdoptionWorstCaseOneInverter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
