// The planner layout run on one core: a typical house roof with a chimney
// and a dormer, a planner of 20 roofs, and a 5 ha ground area with module
// tables over a terrain grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"

namespace {

using namespace vantero;

// All polygons here are given in metres and turned into coordinates through this one projection.
// The terrain origin further down repeats the same point, so move both together.
const LocalProjection kProjection = initLocalProjection({51.0, 7.0});

Json polygonOf(std::initializer_list<std::array<double, 2>> metres) {
    Json polygon = Json::array();
    for (const auto& m : metres) {
        // Each corner is stored as a pair with latitude first. The ring isn't closed: the first
        // corner is not repeated at the end.
        const LatLng p = kProjection.toLatLng({m[0], m[1]});
        polygon.push_back(Json::array({p.lat, p.lng}));
    }
    return polygon;
}

Json rect(double x0, double y0, double x1, double y1) { return polygonOf({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

Json basePlanner() {
    return parseJson(R"({"version": 1, "layoutVersion": 2, "spec": {"w": 1.134, "h": 1.762, "wp": 440},
        "margin": 0.3, "gap": 0.02, "orientation": "auto", "layoutReady": false, "center": null, "address": null,
        "roofs": [], "obstacles": []})");
}

Json roof(const std::string& id, Json polygon, const char* mounting, double tilt, double azimuth) {
    return Json{{"id", id}, {"name", "Dach " + id}, {"polygon", std::move(polygon)}, {"tilt", tilt},
                {"azimuth", azimuth}, {"mounting", mounting}};
}

// 12 × 5 m south face at 38°, a chimney and a dormer.
Json houseRoofPlanner() {
    Json planner = basePlanner();
    // The polygon is the footprint, so the 5 m along the slope shrink to 5 * cos 38° = 3.94 m.
    const double depth = 5.0 * std::cos(38.0 * M_PI / 180.0);
    planner["roofs"].push_back(roof("s", rect(0, 0, 12, depth), "pitched", 38, 0));
    // The dormer covers 2 × 1.6 m within the footprint of the main face and names that face as its
    // parent by the id "s".
    Json dormer = roof("g", rect(7, 1.0, 9, 2.6), "pitched", 20, 0);
    dormer["parentRoofId"] = "s";
    dormer["dormerKind"] = "shed";
    planner["roofs"].push_back(dormer);
    planner["obstacles"].push_back(Json{{"polygon", rect(2.5, 2.5, 3.1, 3.1)}, {"roofId", "s"}, {"clearanceM", 0.2}});
    return planner;
}

// 20 roofs of every mounting kind, 40 m apart, each with an obstacle.
Json twentyRoofPlanner() {
    Json planner = basePlanner();
    // "pitched" stands twice, so the cycle of four yields ten pitched, five flat and five eastWest
    // roofs.
    const char* kinds[] = {"pitched", "flat", "eastWest", "pitched"};
    for (int i = 0; i < 20; ++i) {
        // Remainder and integer quotient form a grid of five columns and four rows: i = 7 lands at
        // x = 80, y = 40.
        const double x = (i % 5) * 40.0;
        const double y = (i / 5) * 40.0;
        const std::string id = std::to_string(i + 1);
        const char* kind = kinds[i % 4];
        // The outline is a pentagon 16 m wide that rises from 9 m at the sides to 13 m in the
        // middle. Azimuth cycles through -15, 0 and 15.
        Json r = roof(id, polygonOf({{x, y}, {x + 16, y}, {x + 16, y + 9}, {x + 8, y + 13}, {x, y + 9}}), kind,
                      kind == std::string("pitched") ? 35.0 : 12.0, (i % 3) * 15.0 - 15.0);
        // Wrapping the literal in std::string compares the characters; comparing two char pointers
        // would compare addresses.
        if (kind == std::string("eastWest")) r["pairAzimuth"] = -90;
        planner["roofs"].push_back(std::move(r));
        planner["obstacles"].push_back(
            Json{{"polygon", rect(x + 5, y + 4, x + 5.8, y + 4.8)}, {"roofId", id}, {"clearanceM", 0.3}});
    }
    return planner;
}

// A 5.1 ha field (260 × 200 m less a corner) with 3 × 2 portrait tables and an 11 × 9 point terrain.
Json groundAreaPlanner() {
    Json planner = basePlanner();
    planner["shadingModel"] = "scene3d";
    Json terrain = parseJson(R"({"version": 1, "mode": "grid", "source": "DGM1", "sourceDate": "2024-01-01",
        "datum": "DHHN2016", "review": "", "accuracyM": 0.2, "horizontalAccuracyM": 0.5})");
    terrain["origin"] = Json::array({51.0, 7.0});
    Json east = Json::array(), north = Json::array(), heights = Json::array();
    // Eleven points from -10 to 270 m east and nine from -10 to 214 m north reach past the 260 ×
    // 200 m field on each side.
    for (int c = 0; c <= 10; ++c) east.push_back(-10.0 + 28.0 * c);
    for (int r = 0; r <= 8; ++r) north.push_back(-10.0 + 28.0 * r);
    for (int r = 0; r <= 8; ++r) {
        Json row = Json::array();
        // Rows follow the north points and columns the east points. The ground climbs 0.84 m per
        // row, 6.72 m up to the last one, with a wave of at most 0.4 m on top.
        for (int c = 0; c <= 10; ++c) row.push_back(120.0 + 0.03 * r * 28.0 + 0.4 * std::sin(c * 0.7 + r));
        heights.push_back(row);
    }
    terrain["east"] = east;
    terrain["north"] = north;
    terrain["heights"] = heights;
    planner["terrain"] = terrain;
    // The missing corner is a triangle of 20 × 80 m, or 800 m², leaving 51,200 m².
    Json area = roof("f", polygonOf({{0, 0}, {260, 0}, {260, 200}, {20, 200}, {0, 120}}), "ground", 20, 0);
    area["table"] = Json{{"columns", 3}, {"rows", 2}, {"gap", 0.5}};
    area["rowGap"] = 3.0;
    planner["roofs"].push_back(std::move(area));
    // This obstacle has a height and no roofId, unlike those on the roofs above.
    planner["obstacles"].push_back(Json{{"polygon", rect(100, 80, 106, 86)}, {"heightM", 3.0}});
    return planner;
}

void runLayout(benchmark::State& state, const Json& planner) {
    int modules = 0;
    for (auto _ : state) {
        const Json laid = recomputePlannerLayout(planner);
        // Reset in each pass, so the reported counter is the module count of one layout and not a
        // sum over all passes. The planner is const, so each pass starts from the same input.
        modules = 0;
        for (const Json& r : laid["roofs"]) modules += r["result"]["count"].get<int>();
        benchmark::DoNotOptimize(modules);
    }
    state.counters["modules"] = modules;
}

void BM_HouseRoof(benchmark::State& state) { runLayout(state, houseRoofPlanner()); }
void BM_TwentyRoofPlanner(benchmark::State& state) { runLayout(state, twentyRoofPlanner()); }
void BM_GroundAreaWithTerrain(benchmark::State& state) { runLayout(state, groundAreaPlanner()); }

}  // namespace

BENCHMARK(BM_HouseRoof)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyRoofPlanner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundAreaWithTerrain)->Unit(benchmark::kMillisecond);
