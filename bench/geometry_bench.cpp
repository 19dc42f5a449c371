// validatePlannerSection and the roof overlap check on a large planner:
// 20 roofs of 200 vertices each and 100 obstacles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "document/planner_validation.hpp"
#include "layout/local_projection.hpp"
#include "layout/roof_validation.hpp"
#include "ring_polygon.hpp"

namespace {

using namespace vantero;

using bench::ringPolygon;

// spacing 40 m: roofs well apart; 30.02 m: neighbouring outlines almost
// touch, so every neighbour pair runs the full edge-by-edge test.
Json largePlanner(double spacing = 40.0) {
    const LocalProjection projection = initLocalProjection({51.0, 7.0});
    Json planner = parseJson(R"({"version": 1, "layoutVersion": 2, "spec": {"w": 1.134, "h": 1.762, "wp": 490},
        "margin": 0.3, "gap": 0.02, "orientation": "auto", "roofs": [], "obstacles": []})");
    for (int r = 0; r < 20; ++r) {
        // Roofs fill a grid of 5 columns and 4 rows: r = 7 gives column 2, row 1, so its centre
        // lies at (80, 40) with the default spacing.
        const double cx = (r % 5) * spacing;
        const double cy = (r / 5) * spacing;
        Json roof = Json::object();
        roof["id"] = "roof-" + std::to_string(r + 1);
        roof["name"] = "Dach " + std::to_string(r + 1);
        roof["polygon"] = ringPolygon(projection, cx, cy, 15.0, 200);
        roof["tilt"] = 30;
        roof["azimuth"] = 0.0;
        roof["mounting"] = "pitched";
        roof["mountingSettings"] = parseJson(R"({"flat": {"tilt": 10, "rowGap": 1.5}})");
        planner["roofs"].push_back(roof);
        for (int o = 0; o < 5; ++o) {
            Json obstacle = Json::object();
            // Ties the obstacle to its roof by id, so the roof's id must be set before this loop.
            obstacle["roofId"] = roof["id"];
            obstacle["heightM"] = 1.2;
            // The five centres lie at -6, -3, 0, 3 and 6 m from the roof centre. With a radius of
            // 0.8 m they stay 1.4 m apart and well inside the 15 m ring, and 20 roofs give the 100
            // obstacles.
            obstacle["polygon"] = ringPolygon(projection, cx - 6.0 + 3.0 * o, cy, 0.8, 8);
            planner["obstacles"].push_back(obstacle);
        }
    }
    return planner;
}

void BM_ValidatePlannerSection(benchmark::State& state) {
    // Built once outside the loop, so only the validation is timed.
    const Json planner = largePlanner();
    for (auto _ : state) {
        // No result is kept here; ClobberMemory makes the compiler treat memory as read and
        // written, so work with effects in memory is not dropped or merged across iterations.
        validatePlannerSection(planner);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValidatePlannerSection)->Unit(benchmark::kMillisecond);

void BM_CheckRoofsDoNotOverlap(benchmark::State& state) {
    const Json planner = largePlanner();
    for (auto _ : state) {
        checkRoofsDoNotOverlap(planner);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckRoofsDoNotOverlap)->Unit(benchmark::kMillisecond);

void BM_CheckRoofsDoNotOverlapNeighbours(benchmark::State& state) {
    // Two radii of 15 m leave a gap of 0.02 m in each row and column. Diagonal neighbours are
    // about 42.5 m apart and stay clear of each other.
    const Json planner = largePlanner(30.02);
    for (auto _ : state) {
        checkRoofsDoNotOverlap(planner);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckRoofsDoNotOverlapNeighbours)->Unit(benchmark::kMillisecond);

void BM_ValidateRoofPolygon(benchmark::State& state) {
    // One ring of the same size as a roof in largePlanner, which shows the cost of a single
    // outline without the planner around it.
    const Json polygon = ringPolygon(initLocalProjection({51.0, 7.0}), 0, 0, 15.0, 200);
    for (auto _ : state) {
        validateRoofPolygon(polygon);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValidateRoofPolygon)->Unit(benchmark::kMicrosecond);

}  // namespace
