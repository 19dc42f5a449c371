// The route study on a surveyed grid of corridors: the largest network the
// input allows (500 points, 2000 corridors) with 8 station sites and 6
// blocks (8^6 = 262,144 assignments), and a small park of 40 points with 4
// sites and 4 blocks. Each run is one worker's whole job.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "parks/route_study.hpp"
#include "results/analysis_workspace.hpp"

namespace vantero {
namespace {

// A fixed linear congruential sequence, so every run sees the same network.
struct Sequence {
    std::uint64_t state = 12345;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

// Appended, not concatenated: g++ 12 warns falsely on "P" + to_string.
std::string point(int row, int column) {
    std::string id = "P";
    id += std::to_string(row);
    id += '-';
    id += std::to_string(column);
    return id;
}

// rows × columns points about 25 m apart; corridors to the right, down and
// along both diagonals, then two-column jumps until edgeLimit.
Json gridStudy(int rows, int columns, std::size_t edgeLimit, int stations, int blocks) {
    Sequence random;
    Json input = defaultRouteStudy();
    input["confirmed"] = true;
    input["source"] = "Vermessung 2025";
    Json nodes = Json::array();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            nodes.push_back(Json::object({{"id", point(r, c)},
                                          {"x", c * 25.0 + random.next() * 8.0},
                                          {"y", r * 25.0 + random.next() * 8.0},
                                          {"z", random.next() * 3.0}}));
        }
    }
    Json edges = Json::array();
    const auto add = [&](int r1, int c1, int r2, int c2) {
        const auto outside = [&](int r, int c) { return r < 0 || r >= rows || c < 0 || c >= columns; };
        if (edges.size() >= edgeLimit || outside(r1, c1) || outside(r2, c2)) return;
        edges.push_back(Json::object({{"from", point(r1, c1)},
                                      {"to", point(r2, c2)},
                                      {"acEuroM", 20.0 + random.next() * 20.0},
                                      {"mvEuroM", 40.0 + random.next() * 30.0},
                                      {"trenchEuroM", 30.0 + random.next() * 60.0},
                                      {"source", "Genehmigung"}}));
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            add(r, c, r, c + 1);
            add(r, c, r + 1, c);
            add(r, c, r + 1, c + 1);
            add(r, c + 1, r + 1, c);
        }
    }
    for (int r = 0; r < rows && edges.size() < edgeLimit; ++r) {
        for (int c = 0; c < columns && edges.size() < edgeLimit; ++c) add(r, c, r + 1, c + 2);
    }
    input["nodes"] = std::move(nodes);
    input["edges"] = std::move(edges);
    input["gridNode"] = point(0, 0);
    input["collectorNode"] = point(rows / 2, 1);
    Json stationList = Json::array();
    for (int s = 0; s < stations; ++s) {
        std::string id = "S";  // appended: g++ 12 warns falsely on "S" + to_string
        id += std::to_string(s);
        stationList.push_back(Json::object({{"id", id},
                                            {"node", point((s * 7 + 3) % rows, (s * 5 + 2) % columns)},
                                            {"capacityKw", 10000.0},
                                            {"fixedEuro", 150000.0 + 10000.0 * s}}));
    }
    Json blockList = Json::array();
    for (int b = 0; b < blocks; ++b) {
        std::string id = "B";
        id += std::to_string(b);
        blockList.push_back(Json::object({{"id", id},
                                          {"node", point((b * 11 + 5) % rows, columns - 1 - (b * 3) % columns)},
                                          {"powerKw", 900.0 + 50.0 * b}}));
    }
    input["stations"] = std::move(stationList);
    input["blocks"] = std::move(blockList);
    return input;
}

void BM_RouteStudyLargestNetwork(benchmark::State& state) {
    const Json input = gridStudy(20, 25, 2000, 8, 6);
    const Json result = solveRouteStudy(input, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(solveRouteStudy(input, nullptr));
    state.counters["edges"] = static_cast<double>(input["edges"].size());
    state.counters["assignments"] = readNumber(result["assignmentsTested"]);
    state.counters["trenchM"] = readNumber(result["trenchLength"]);
}
BENCHMARK(BM_RouteStudyLargestNetwork)->Unit(benchmark::kMillisecond);

void BM_RouteStudySmallPark(benchmark::State& state) {
    const Json input = gridStudy(5, 8, 2000, 4, 4);
    for (auto _ : state) benchmark::DoNotOptimize(solveRouteStudy(input, nullptr));
}
BENCHMARK(BM_RouteStudySmallPark)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
