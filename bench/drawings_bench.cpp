/*
 * Times three steps on the way to the drawings: the aerial overlay SVG, the site plan SVG and the
 * roof plan snapshot. The two SVG cases get geometry written directly as JSON, with fixed module
 * counts. The snapshot case instead lays out three planner roofs and adopts the result into a
 * project, so its module count comes from the layout and is reported as a counter. All inputs are
 * built before the loops, which leaves only the builder calls in the timing.
 */
#include <benchmark/benchmark.h>

#include "../tests/layout/planner_fixture.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"
#include "reports/aerial_layout_svg.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "reports/site_plan_svg.hpp"

namespace {

using vantero::Json;

// 20 roofs of 250 modules (25 × 10, 1.7 × 1.1 m) on a 400 × 255 m box, so
// every module is large enough for its cell grid.
Json largeSnapshot() {
    // Degrees per metre on the equator. The center is at latitude 0, so one factor serves both
    // latitude and longitude.
    const double m = 1.0 / 111319.49079327357;
    Json s = Json::object();
    s["roofs"] = Json::array();
    s["strings"] = Json::array();
    s["unoccupied"] = Json::array();
    s["bbox"] = Json::array({0.0, 0.0, 400.0, 255.0});
    s["center"] = Json::array({0.0, 0.0});
    for (int r = 0; r < 20; ++r) {
        // Places the roofs in five columns 80 m apart and four rows 60 m apart; roof 19 starts at
        // 320 m, 180 m. Each roof is 45 × 13 m, so none touch.
        const double x0 = (r % 5) * 80.0, y0 = (r / 5) * 60.0;
        const auto pt = [&](double x, double y) { return Json::array({(y0 + y) * m, (x0 + x) * m}); };
        Json roof = Json::object();
        roof["name"] = "Dach " + std::to_string(r + 1);
        roof["polygon"] = Json::array({pt(0, 0), pt(45, 0), pt(45, 13), pt(0, 13)});
        roof["modules"] = Json::array();
        roof["moduleLandscape"] = Json::array();
        for (int k = 0; k < 250; ++k) {
            // The pitch leaves 5 cm between modules. The last column ends at 24 × 1.75 + 1.7 =
            // 43.7 m and the last row at 9 × 1.15 + 1.1 = 11.45 m, both inside the 45 × 13 m roof.
            const double x = (k % 25) * 1.75, y = (k / 25) * 1.15;
            roof["modules"].push_back(
                Json::array({pt(x, y), pt(x + 1.7, y), pt(x + 1.7, y + 1.1), pt(x, y + 1.1)}));
            // Runs parallel to the modules array: entry k belongs to module k, so both must grow
            // together.
            roof["moduleLandscape"].push_back(true);
        }
        roof["obstacles"] = Json::array();
        s["roofs"].push_back(roof);
        // One string per roof over its first five modules, so the other 245 have none. The indices
        // count within the roof given by roofIndex.
        s["strings"].push_back(Json{{"device", 0}, {"tracker", r % 3}, {"port", r % 2}, {"roofIndex", r},
                                    {"moduleIndices", Json::array({0, 1, 2, 3, 4})}});
    }
    // Scale so that a module spans about 27 × 17 px.
    s["bbox"] = Json::array({0.0, 0.0, 50.0, 31.875});
    return s;
}

void BM_AerialOverlay20x250(benchmark::State& state) {
    const Json snapshot = largeSnapshot();
    for (auto _ : state) benchmark::DoNotOptimize(vantero::buildAerialOverlaySvg(snapshot));
}
BENCHMARK(BM_AerialOverlay20x250)->Unit(benchmark::kMillisecond);

void BM_SitePlan250(benchmark::State& state) {
    Json surface = Json::object();
    // The same roof size and module grid as in the snapshot above, but in plain metres, with each
    // module as x, y, width and height instead of four corners.
    surface["polygon"] = vantero::parseJson("[[0,0],[45,0],[45,13],[0,13]]");
    surface["modules"] = Json::array();
    for (int k = 0; k < 250; ++k)
        surface["modules"].push_back(Json::array({(k % 25) * 1.75, (k / 25) * 1.15, 1.7, 1.1}));
    const Json strings = Json::array();
    for (auto _ : state) benchmark::DoNotOptimize(vantero::buildSitePlanSvg(surface, &strings));
}
BENCHMARK(BM_SitePlan250)->Unit(benchmark::kMillisecond);

void BM_RoofPlanSnapshot3Roofs(benchmark::State& state) {
    using namespace vantero::test;
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6));
    planner["roofs"].push_back(southRoof("b", 8, 6, "pitched", 30, 20, 0));
    planner["roofs"].push_back(southRoof("c", 9, 6, "pitched", 30, 0, 20));
    Json project = Json{{"kind", "solkit.project"},
                        {"schemaVersion", 25},
                        {"location", Json{{"lat", 51.0}, {"lon", 7.0}}},
                        {"system", Json{{"installationType", "rooftop"}, {"surfaces", Json::array()}}},
                        {"planner", planner},
                        {"roof", nullptr}};
    // The layout must be computed first, because adoption writes its result into the project from
    // which the snapshot is then built.
    project = vantero::adoptLayoutIntoProject(project, vantero::recomputePlannerLayout(planner));
    std::size_t modules = 0;
    const auto snapshot = vantero::buildRoofPlanSnapshot(project);
    for (const Json& roof : snapshot->at("roofs")) modules += roof["modules"].size();
    state.counters["modules"] = static_cast<double>(modules);
    for (auto _ : state) benchmark::DoNotOptimize(vantero::buildRoofPlanSnapshot(project));
}
BENCHMARK(BM_RoofPlanSnapshot3Roofs)->Unit(benchmark::kMillisecond);

}  // namespace
