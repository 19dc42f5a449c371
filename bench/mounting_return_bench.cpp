// The check of a mounting return of just under 8 MiB, the size limit of the
// file pick: reading the text, the outside-JSON guard, the response check
// against the planning, the layout of two faces from the returned module
// rectangles and the digest of the whole response. Most of the bytes are a
// preview list the exchange ignores, as mounting programs send them.
#include <benchmark/benchmark.h>

#include "example_project.hpp"
#include "exports/mounting_return.hpp"
#include "handover/mounting_exchange.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"
#include "scene_planners.hpp"

namespace vantero {
namespace {

constexpr std::size_t kFileLimit = 8388608;

struct ReturnFixture {
    ReturnFixture() {
        Json planner = bench::basePlanner();
        const double c = std::cos(30 * bench::kDeg);
        for (int i = 0; i < 2; ++i) {
            planner["roofs"].push_back(Json{{"id", "dach-" + std::to_string(i)},
                                            {"name", "Dach " + std::to_string(i)},
                                            {"polygon", bench::rect(i * 20.0, 0, i * 20.0 + 12, 7 * c)},
                                            {"tilt", 30},
                                            {"azimuth", 0},
                                            {"mounting", "pitched"}});
        }
        project = adoptLayoutIntoProject(bench::exampleProject(), recomputePlannerLayout(planner));
        Json response = writeMountingRequest(project)["responseTemplate"];
        response["provider"] = "Montageplaner";
        response["source"] = "Statik 2026-03";
        response["parts"] = Json::array();
        for (int i = 0; i < 300; ++i) {
            response["parts"].push_back(Json{{"id", "teil-" + std::to_string(i)}, {"kind", "mounting"},
                                             {"name", "Dachhaken Typ " + std::to_string(i)}, {"sku", "DH-" + std::to_string(i)},
                                             {"quantity", 4}, {"unit", "Stück"}, {"notes", std::string(400, 'n')}});
        }
        text = writeJson(response);
        // Fill up to the limit with an ignored preview of coordinates.
        const std::string point = "[12.345678,7.654321],";
        std::string list = "[";
        while (text.size() + list.size() + point.size() + 20 < kFileLimit) list += point;
        list.back() = ']';
        text.insert(text.size() - 1, ",\"preview\":" + list);
    }
    Json project;
    std::string text;
};

void BM_MountingReturnCheck8MiB(benchmark::State& state) {
    static const ReturnFixture fixture;
    for (auto _ : state) {
        Json next = readMountingResponse(fixture.project, decodeMountingReturn(fixture.text));
        benchmark::DoNotOptimize(next);
    }
    state.counters["bytes"] = static_cast<double>(fixture.text.size());
}
BENCHMARK(BM_MountingReturnCheck8MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
