// One vertex-drag step on the planner map (offscreen): 20 roofs of 200
// vertices, one of them carrying a gable dormer. The checked move alone,
// and the whole step: the move, the outline and handle layers and the
// repaint of the map.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "layout/local_projection.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/dormer_creation.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "planner/vertex_edits.hpp"
#include "planner_workspace.hpp"
#include "shell/map/map_view.hpp"

using namespace vantero;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "planner_map_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

const LatLng kOrigin{51.0, 7.0};

// 18 roofs of 200 vertices (near-circles of 6 m radius, 15 m apart), and a
// gable dormer on the first: 20 roofs in all.
Json busyPlanner() {
    const LocalProjection projection = initLocalProjection(kOrigin);
    Json planner = parseJson(R"({"version": 1, "layoutVersion": 3, "spec": {"w": 1.134, "h": 1.762, "wp": 490},
        "margin": 0.3, "gap": 0.02, "orientation": "portrait", "layoutReady": false, "center": null,
        "address": null, "roofs": [], "obstacles": []})");
    for (int r = 0; r < 18; ++r) {
        Json polygon = Json::array();
        for (int k = 0; k < 200; ++k) {
            const double a = 2.0 * std::numbers::pi * k / 200.0;
            polygon.push_back(latLngJson(projection.toLatLng({15.0 * r + 6.0 * std::cos(a), 6.0 * std::sin(a)})));
        }
        planner["roofs"].push_back(bench::benchRoof(r + 1, std::move(polygon)));
    }
    Json outline = Json::array();
    for (const auto& [x, y] : {std::pair{-2.0, -1.5}, {2.0, -1.5}, {2.0, 1.5}, {-2.0, 1.5}})
        outline.push_back(latLngJson(projection.toLatLng({x, y})));
    return createDormer(planner, 0, outline, "gable", 0, 0.3, 30);
}

// Vertex 50 of roof 5 wobbles about its place.
Json dragTarget(int n) {
    const LocalProjection projection = initLocalProjection(kOrigin);
    const double wobble = 0.05 * (n % 10);
    return latLngJson(projection.toLatLng({75.0 + wobble, 6.0 + wobble}));
}

void BM_MoveVertexChecked(benchmark::State& state) {
    Json planner = busyPlanner();
    int n = 0;
    for (auto _ : state) {
        moveVertexChecked(planner, false, 5, 50, dragTarget(++n));
        benchmark::DoNotOptimize(planner);
    }
}
BENCHMARK(BM_MoveVertexChecked)->Unit(benchmark::kMillisecond);

// The screen over the busy planner with roof 5 selected (200 handles), no
// map background, fitted to the roofs.
struct DragScene {
    DragScene() {
        app();
        WorkspaceController& controller = workspace.controller();
        controller.project()["planner"] = busyPlanner();
        controller.markProjectChanged();
        screen = std::make_unique<PlannerScreenState>(controller, view);
        screen->mapBackgroundKey = "none";
        screen->selected = 5;
        area = std::make_unique<PlannerMapArea>(*screen, nullptr, Json::array(), MapTileHosts{});
        area->resize(1200, 800);
        area->fitMapToRoofs();
    }
    void repaint() {
        QPainter painter(&frame);
        area->map().render(&painter);
    }
    bench::PlannerWorkspace workspace;
    bench::SilentView view;
    std::unique_ptr<PlannerScreenState> screen;
    std::unique_ptr<PlannerMapArea> area;
    QImage frame{1200, 800, QImage::Format_ARGB32_Premultiplied};
};

void BM_DragStepWithRepaint(benchmark::State& state) {
    DragScene scene;
    int n = 0;
    for (auto _ : state) {
        if (dragVertexHandle(*scene.screen, 50, readLatLng(dragTarget(++n)))) scene.area->refreshOutlines();
        scene.repaint();
    }
    if (!scene.view.lastError.empty()) state.SkipWithError(scene.view.lastError.c_str());
}
BENCHMARK(BM_DragStepWithRepaint)->Unit(benchmark::kMillisecond);

// The parts of the step on their own: the layer update, the repaint.
void BM_OutlineLayerUpdate(benchmark::State& state) {
    DragScene scene;
    for (auto _ : state) scene.area->refreshOutlines();
}
BENCHMARK(BM_OutlineLayerUpdate)->Unit(benchmark::kMillisecond);

void BM_MapRepaint(benchmark::State& state) {
    DragScene scene;
    for (auto _ : state) scene.repaint();
}
BENCHMARK(BM_MapRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
