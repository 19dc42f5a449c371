// Building outlines: an Overpass answer of 3,000 ways (7.9 MB, just under
// the answer limit) and one of a single way with 150,000 tags read into
// outline records, and the gable proposal for the largest outline the
// planner accepts (200 corners).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/geodata/outline_answers.hpp"
#include "document/json.hpp"
#include "geodata/building_outlines.hpp"
#include "geodata/roof_proposals.hpp"

using namespace vantero;

namespace {

// 3,000 round houses of 50 corners on a 60 × 50 grid, 25 m apart.
const std::string& largeOutlineAnswer() {
    static const std::string text = [] {
        Json elements = Json::array();
        for (int i = 0; i < 3000; ++i) {
            const double x = 25.0 * (i % 60) - 750.0;
            const double y = 25.0 * (i / 60) - 625.0;
            elements.push_back(test::overpassWay(100000000 + i, test::circleMetres(50, 7.5, x, y),
                                                 Json{{"building", "house"}, {"roof:shape", "gabled"}}));
        }
        return test::overpassAnswer(elements);
    }();
    return text;
}

void BM_ReadBuildingOutlines3000(benchmark::State& state) {
    const std::string& text = largeOutlineAnswer();
    for (auto _ : state) benchmark::DoNotOptimize(readBuildingOutlines(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadBuildingOutlines3000)->Unit(benchmark::kMillisecond);

// One house whose tags hold 150,000 keys (about 2 MB): copying them must
// stay linear in their number.
void BM_ReadBuildingOutlineWith150000Tags(benchmark::State& state) {
    static const std::string text = [] {
        Json tags = Json::object();
        auto& entries = objectEntries(tags);
        for (int i = 0; i < 150000; ++i) entries.emplace_back("note:" + std::to_string(i), "x");
        return test::overpassAnswer(
            Json::array({test::overpassWay(1, test::rectangleMetres(0, 0, 10, 6), std::move(tags))}));
    }();
    for (auto _ : state) benchmark::DoNotOptimize(readBuildingOutlines(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadBuildingOutlineWith150000Tags)->Unit(benchmark::kMillisecond);

void BM_GableProposal200Corners(benchmark::State& state) {
    const Json outline = readBuildingOutlines(test::overpassAnswer(
        Json::array({test::overpassWay(1, test::circleMetres(200, 12.0))})))[0]["polygon"];
    for (auto _ : state) benchmark::DoNotOptimize(proposeRoofsFromOutline(outline, false, Json::object()));
}
BENCHMARK(BM_GableProposal200Corners)->Unit(benchmark::kMicrosecond);

}  // namespace
