// The planner's 3D view offscreen on a 1200 × 820 canvas, one thread: a
// drag frame of a 20-roof house with 200 modules, the depth tree and a drag
// frame of a 1,000-module ground park on a 33 × 33 terrain, and a day
// change of the house (scene, sun, shares, depth tree and the next frame).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>

#include "planner/depth_order.hpp"
#include "planner/ui/scene3d_painter.hpp"
#include "scene_planners.hpp"

using namespace vantero;
using namespace vantero::bench;

namespace {

// The platform variable is set ahead of the static below, since Qt reads it while QApplication is
// constructed. Later calls set it again, which no longer affects the existing application.
QApplication& app() {
    static int argc = 1;
    static char name[] = "scene3d_view_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// 5 × 4 pitched roofs of 8 × 5 m, 35° south, bases stepping up to the
// north, each with 2 rows of 5 portrait modules; a chimney among them.
Json housePlanner() {
    Json planner = basePlanner();
    // Depth of a portrait module seen from above: 1.762 m along the slope at 35° covers about
    // 1.443 m in plan.
    const double depth = 1.762 * std::cos(35 * kDeg);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            // Steps of 8.5 and 5.5 m leave half a metre between neighbouring 8 × 5 m roofs.
            const double x0 = c * 8.5, y0 = r * 5.5;
            Json roof = Json::object();
            roof["id"] = "roof-" + std::to_string(r * 5 + c + 1);
            roof["name"] = "Dach " + std::to_string(r * 5 + c + 1);
            roof["polygon"] = rect(x0, y0, x0 + 8, y0 + 5);
            roof["tilt"] = 35;
            roof["azimuth"] = 0;
            roof["mounting"] = "pitched";
            roof["baseHeightM"] = 3.0 + 0.8 * r;
            Json latlngs = Json::array(), modules = Json::array();
            for (int j = 0; j < 2; ++j) {
                for (int l = 0; l < 5; ++l) {
                    // Plan position of the module, 0.5 m in from the roof's corner with 2 cm
                    // between modules. The last column ends 6.25 m and the upper row about 3.41 m
                    // from the corner, so the block stays inside the 8 × 5 m outline.
                    const double x = x0 + 0.5 + l * 1.154, y = y0 + 0.5 + j * (depth + 0.02);
                    latlngs.push_back(rect(x, y, x + 1.134, y + depth));
                    // The same module in the roof's own plane, measured from its corner. Dividing
                    // by the cosine turns plan depth back into length along the slope: the second
                    // row starts at about 1.963 m in plan and 2.397 m on the slope. Its size is
                    // therefore the full 1.762 m, not the plan depth.
                    modules.push_back(Json::array({x - x0, (y - y0) / std::cos(35 * kDeg), 1.134, 1.762}));
                }
            }
            // The count is written by hand and has to match the 2 × 5 loop above.
            roof["result"] = Json{{"count", 10}, {"orientation", "portrait"}, {"latlngs", latlngs},
                                  {"plane", {{"modules", modules}}}};
            planner["roofs"].push_back(roof);
        }
    }
    Json chimney = Json::object();
    // Lies within the third roof of the second row, roof-8, which spans x 17 to 25 and y 5.5 to
    // 10.5.
    chimney["polygon"] = rect(20, 9, 20.6, 9.6);
    chimney["heightM"] = 9.0;
    chimney["name"] = "Kamin";
    planner["obstacles"].push_back(chimney);
    return planner;
}

Scene3dViewDialogState opened(Json planner) {
    Scene3dViewDialogState state = initialScene3dViewState(std::move(planner));
    buildSceneAndSunVisibility(state);
    return state;
}

// Takes the state by non-const reference because painting also fills it: the depth tree and the
// hit list are read from it afterwards. The painter ends with the function, which frees the image
// for the next frame.
void paintFrame(Scene3dViewDialogState& state, QImage& image) {
    QPainter painter(&image);
    Scene3dPainter(state).paint(painter, QSizeF(image.size()));
}

void DragFrame(benchmark::State& run, Json planner) {
    app();
    Scene3dViewDialogState state = opened(std::move(planner));
    QImage image(1200, 820, QImage::Format_ARGB32_Premultiplied);
    paintFrame(state, image);  // builds the depth tree
    for (auto _ : run) {
        // Moves the view before each frame, so no frame repeats the one before it.
        dragScene3dView(state, 3.0, 0.5);
        paintFrame(state, image);
    }
    // Read after the loop, so this is the hit list of the last frame painted.
    run.counters["polygons"] = static_cast<double>(state.hitList.size());
    run.counters["modules"] = static_cast<double>(state.scene->moduleFaces.size());
}
BENCHMARK_CAPTURE(DragFrame, House200Modules, housePlanner())->Unit(benchmark::kMillisecond);
// 25 × 5 tables of 8 modules give the 1,000 modules.
BENCHMARK_CAPTURE(DragFrame, Park1000ModulesOnTerrain, parkPlanner(25, 5, true))->Unit(benchmark::kMillisecond);

// The walk and the screen points alone, without the painting.
void ParkFrameWalk(benchmark::State& run) {
    Scene3dViewDialogState state = opened(parkPlanner(25, 5, true));
    Scene3dFrame frame;
    // One frame is built ahead of the timing to keep first-time work out of it, and the same frame
    // object is then handed in again on each pass.
    buildScene3dFrame(state, 1200, 820, frame);
    for (auto _ : run) {
        dragScene3dView(state, 3.0, 0.5);
        buildScene3dFrame(state, 1200, 820, frame);
        benchmark::DoNotOptimize(frame.items.data());
    }
}
BENCHMARK(ParkFrameWalk)->Unit(benchmark::kMillisecond);

void ParkDepthTree(benchmark::State& run) {
    Scene3dViewDialogState state = opened(parkPlanner(25, 5, true));
    for (auto _ : run) {
        // Dropping the tree forces the next call to build it anew. Freeing the old tree is thus
        // part of the measured time.
        state.depthTree.reset();
        benchmark::DoNotOptimize(scene3dDepthTree(state).root());
    }
    // Counted outside the timing, on the tree that the last iteration left in the state.
    std::size_t polygons = 0;
    state.depthTree->backToFront(scene3dViewVector(state.viewYaw, state.viewPitch), [&](const ViewPolygon&) {
        ++polygons;
        return true;
    });
    run.counters["polygons"] = static_cast<double>(polygons);
}
BENCHMARK(ParkDepthTree)->Unit(benchmark::kMillisecond);

void HouseDayChange(benchmark::State& run) {
    app();
    Scene3dViewDialogState state = opened(housePlanner());
    QImage image(1200, 820, QImage::Format_ARGB32_Premultiplied);
    int day = 1;
    for (auto _ : run) {
        // Runs through 1 to 365 and wraps: 364 gives 365, and 365 gives 1 again.
        day = day % 365 + 1;
        setScene3dDay(state, day);
        paintFrame(state, image);
    }
}
BENCHMARK(HouseDayChange)->Unit(benchmark::kMillisecond);

}  // namespace
