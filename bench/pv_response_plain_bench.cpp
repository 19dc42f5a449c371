// computePvResponse of one surface in a process whose allocator keeps its
// defaults (this program does not link the allocator settings). Compare
// with OneSurface of irradiance_bench, which runs with them.
#include <benchmark/benchmark.h>

#include "pv_response_fixture.hpp"
#include "engine/irradiance/pv_response.hpp"

namespace {

using namespace vantero;

void OneSurface(benchmark::State& state) {
    const Json system = bench::oneSurfaceSystem();
    for (auto _ : state) {
        std::vector<double> result = computePvResponse(bench::pvEngine(), bench::pvWeather(), system,
                                                       bench::kPvLatitude);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(OneSurface)->Unit(benchmark::kMillisecond);

}  // namespace
