// The planner's main-thread steps: an undo push and a tilt-change commit on
// a 20-roof project, a relayout served from the layout cache, and the
// view-state push and the commit on a project carrying 30 weather years
// (each a single main-thread step; the reported max_ms is the slowest).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"
#include "planner/planner_layout_jobs.hpp"
#include "planner/planner_roof_edits.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner_workspace.hpp"
#include "weather_fixture.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

using namespace vantero;
using bench::PlannerWorkspace;
using bench::SilentView;

namespace {

// Twenty south roofs of 10 × 6 m in a row near 51° N, 7° E.
Json twentyRoofPlanner() {
    const LocalProjection projection = initLocalProjection(LatLng{51.0, 7.0});
    Json planner = parseJson(R"({"version": 1, "layoutVersion": 3, "spec": {"w": 1.134, "h": 1.762, "wp": 490},
        "margin": 0.3, "gap": 0.02, "orientation": "portrait", "layoutReady": false, "center": null,
        "address": null, "roofs": [], "obstacles": []})");
    for (int r = 0; r < 20; ++r) {
        const double x0 = r * 12.0;
        const double y1 = 6.0 * 0.8660254037844386;
        Json polygon = Json::array();
        for (const auto& [x, y] : {std::pair{x0, 0.0}, {x0 + 10.0, 0.0}, {x0 + 10.0, y1}, {x0, y1}}) {
            const LatLng p = projection.toLatLng({x, y});
            polygon.push_back(Json::array({p.lat, p.lng}));
        }
        planner["roofs"].push_back(bench::benchRoof(r + 1, std::move(polygon)));
    }
    return planner;
}

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<PlannerScreenState> openScreen(PlannerWorkspace& workspace, SilentView& view, bool weatherYears) {
    WorkspaceController& controller = workspace.controller();
    controller.project()["planner"] = twentyRoofPlanner();
    if (weatherYears) controller.project()["location"]["weatherYears"] = bench::thirtyYears();
    controller.markProjectChanged();
    return std::make_unique<PlannerScreenState>(controller, view);
}

// Times each step on a screen over the 20-roof project; reports the
// slowest step and the history's compressed size.
void runScreenSteps(benchmark::State& state, bool weatherYears,
                    const std::function<void(PlannerScreenState&, int)>& step, bool messageIsError = true) {
    PlannerWorkspace workspace;
    SilentView view;
    auto screen = openScreen(workspace, view, weatherYears);
    double slowest = 0.0;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step(*screen, ++n);
        slowest = std::max(slowest, elapsedMs(start));
    }
    if (messageIsError && !screen->plannerMessage.empty()) state.SkipWithError(screen->plannerMessage.c_str());
    state.counters["max_ms"] = slowest;
    state.counters["history_MB"] = static_cast<double>(undoHistoryBytes(*screen->undoHistory)) / 1e6;
    state.counters["entries"] = static_cast<double>(screen->undoHistory->entries.size());
}

// A draft point added by a map tap: the view state changes, the project
// does not.
void runViewStatePushes(benchmark::State& state, bool weatherYears) {
    runScreenSteps(state, weatherYears, [](PlannerScreenState& screen, int n) {
        screen.draft.push_back(Json::array({51.0 + 1e-6 * (n % 400), 7.0}));
        pushPlannerSnapshot(screen);
    });
}

void runTiltCommits(benchmark::State& state, bool weatherYears) {
    runScreenSteps(state, weatherYears,
                   [](PlannerScreenState& screen, int n) { setRoofTilt(screen, 30.0 + (n % 20)); });
}

void BM_UndoPush_20Roofs(benchmark::State& state) { runViewStatePushes(state, false); }
BENCHMARK(BM_UndoPush_20Roofs)->Unit(benchmark::kMillisecond);

void BM_TiltCommit_20Roofs(benchmark::State& state) { runTiltCommits(state, false); }
BENCHMARK(BM_TiltCommit_20Roofs)->Unit(benchmark::kMillisecond);

// "Module jetzt platzieren" on a planner whose layout is cached: the
// layout comes back, is stored and recorded without a job.
void BM_CachedRelayout_20Roofs(benchmark::State& state) {
    PlannerWorkspace workspace;
    SilentView view;
    auto screen = openScreen(workspace, view, false);
    relayoutPlanner(*screen);
    if (!workspace.dispatcher().runUntil([&screen] { return !screen->layoutBusy; }) ||
        jsonAt(screen->planner, "layoutReady") != Json(true)) {
        state.SkipWithError("layout failed");
        return;
    }
    double slowest = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        relayoutPlanner(*screen);
        slowest = std::max(slowest, elapsedMs(start));
        if (screen->layoutBusy) {
            state.SkipWithError("cache missed");
            break;
        }
    }
    state.counters["max_ms"] = slowest;
}
BENCHMARK(BM_CachedRelayout_20Roofs)->Unit(benchmark::kMillisecond);

void BM_ViewStatePush_30WeatherYears(benchmark::State& state) { runViewStatePushes(state, true); }
BENCHMARK(BM_ViewStatePush_30WeatherYears)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_TiltCommit_30WeatherYears(benchmark::State& state) { runTiltCommits(state, true); }
BENCHMARK(BM_TiltCommit_30WeatherYears)->Unit(benchmark::kMillisecond)->Iterations(20);

// "Rückgängig" and "Wiederholen" over a tilt change on that project: the
// step restores the project as well.
void BM_UndoStep_30WeatherYears(benchmark::State& state) {
    runScreenSteps(state, true, [](PlannerScreenState& screen, int n) {
        if (n == 1) setRoofTilt(screen, 33.0);
        applyUndoStep(screen, n % 2 == 1 ? UndoDirection::Backward : UndoDirection::Forward);
    }, false);
}
BENCHMARK(BM_UndoStep_30WeatherYears)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same over view-state steps (draft points): the project stays.
void BM_ViewUndoStep_30WeatherYears(benchmark::State& state) {
    runScreenSteps(state, true, [](PlannerScreenState& screen, int n) {
        if (n == 1) {
            screen.draft.push_back(Json::array({51.0, 7.0}));
            pushPlannerSnapshot(screen);
        }
        applyUndoStep(screen, n % 2 == 1 ? UndoDirection::Backward : UndoDirection::Forward);
    }, false);
}
BENCHMARK(BM_ViewUndoStep_30WeatherYears)->Unit(benchmark::kMillisecond)->Iterations(10);

// The screen's start on that project: working copy, first snapshot.
void BM_ScreenStart_30WeatherYears(benchmark::State& state) {
    PlannerWorkspace workspace;
    SilentView view;
    auto screen = openScreen(workspace, view, true);
    double slowest = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen = std::make_unique<PlannerScreenState>(workspace.controller(), view);
        slowest = std::max(slowest, elapsedMs(start));
    }
    state.counters["max_ms"] = slowest;
}
BENCHMARK(BM_ScreenStart_30WeatherYears)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
