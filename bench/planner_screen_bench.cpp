// The planner page offscreen: a full refresh with 20 roofs, a selected
// roof and both side panels, and a keystroke in "Modulneigung (°)"
// through the commit and the refresh it causes. The layout optimisation
// dialog: a cancel during a running search until the dialog is idle (and
// the worker's end, as a counter), and a result with five cards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "planner/planner_screen_state.hpp"
#include "planner/ui/layout_optimization_dialog.hpp"
#include "planner/ui/planner_page.hpp"
#include "planner/ui/planner_side_panels.hpp"
#include "shell/controller_model.hpp"
#include "shell/german_number_field.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {
namespace {

// The argument data is static because QApplication keeps a reference to argc and the argv pointers
// for its whole life. The application is created on the first call and never deleted, so the
// benchmarks of one run share it and no widget outlives it.
QApplication& application() {
    static int argc = 1;
    static char name[] = "planner_screen_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform is picked while QApplication is constructed, so the variable has to be set
        // before that line.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Twenty 8 × 5 m south roofs in a row near 51° N, 7° E.
Json twentyRoofs() {
    Json planner = Json::object({{"version", 1}, {"spec", {{"w", 1.134}, {"h", 1.762}, {"wp", 400}}},
                                 {"margin", 0.3}, {"gap", 0.02}, {"orientation", "auto"},
                                 {"roofs", Json::array()}, {"obstacles", Json::array()}});
    for (int i = 0; i < 20; ++i) {
        // The step of 0.0002° of longitude is about 14 m at 51° N (0.0002 × 111320 × 0.6293, the
        // cosine of 51°). With roofs 8 m wide this leaves about 6 m between neighbours, so no two
        // polygons touch.
        const double lng0 = 7.0 + i * 0.0002, lat0 = 51.0;
        const double dLng = 8.0 / (111320.0 * 0.6293), dLat = 5.0 / 110540.0;
        // Corners are latitude first, then longitude, and run counter-clockwise from the
        // south-west. Ids and names count from 1, so index 3 holds "roof-4".
        Json roof = {{"id", "roof-" + std::to_string(i + 1)}, {"name", "Dach " + std::to_string(i + 1)},
                     {"polygon", Json::array({Json::array({lat0, lng0}), Json::array({lat0, lng0 + dLng}),
                                              Json::array({lat0 + dLat, lng0 + dLng}), Json::array({lat0 + dLat, lng0})})},
                     {"tilt", 30}, {"azimuth", 0}, {"mounting", "pitched"}};
        planner["roofs"].push_back(roof);
    }
    return planner;
}

// One planner page over its own temporary folder and store. The scheduler and dispatcher are
// declared before the model, so they are destroyed after the controller that was built on them.
struct BenchPage {
    std::filesystem::path folder;
    ManualScheduler scheduler;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<PlannerPage> page;

    BenchPage() {
        // Qt needs the application object before the first widget is constructed.
        application();
        // mkdtemp replaces the six X in place, so it needs a writable string, and the pattern
        // holds the real folder name only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantero-planner-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        auto controller = std::make_unique<WorkspaceController>(scheduler, dispatcher);
        controller->initialize(loadReferenceData(assetsDirectory()), Json::array(), Json::array(), folder);
        controller->setCompany(ActiveCompany{"bench", "Bench Solar", Json::object()});
        ProjectStore store = openProjectStore((folder / "vantero.sqlite").string());
        // The id matches the one given to setCompany above. Settings are written here because the
        // store is moved into the controller below and is no longer usable through this variable.
        writeSetting(store, kCompanyIdSetting, "bench");
        writeSetting(store, "mapTileHostEsri", "http://127.0.0.1:9");
        controller->setStore(std::move(store));
        const Json example =
            controller->documents().openProjectDocument(jsonAt(controller->referenceData(), "exampleProject"));
        Json project = example;
        // Only the planner part is replaced; the rest of the project stays that of the example.
        project["planner"] = twentyRoofs();
        controller->setProject(project);
        controller->setProjectId("bench-project");
        // From here on the model owns the controller, which is reachable only through
        // model->controller().
        model = std::make_unique<ControllerModel>(std::move(controller));
        page = std::make_unique<PlannerPage>(*model, [](int) {});
        // Background and selection are set before the refresh below, so that this first refresh
        // already sees them and the timed ones repeat the same state.
        page->state()->mapBackgroundKey = "none";
        page->state()->selected = 3;
        page->resize(1300, 900);
        page->refresh();
    }
    // The page works on the model and goes first. The model takes the controller and its store
    // with it, and only then is the folder with the database file removed.
    ~BenchPage() {
        page.reset();
        model.reset();
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program from inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Finds the field by its visible label, so a changed label text ends the run with an abort
    // instead of measuring another field.
    GermanNumberField* tiltField() const {
        for (GermanNumberField* f : page->sidePanels()->findChildren<GermanNumberField*>()) {
            if (f->labelText() == QStringLiteral("Modulneigung (°)")) return f;
        }
        std::abort();
    }
};

// The constructor has already refreshed once, so the loop times repeated refreshes of a filled
// page and not the first build.
void BM_RefreshTwentyRoofsWithPanels(benchmark::State& state) {
    BenchPage bench;
    for (auto _ : state) {
        bench.page->refresh();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshTwentyRoofsWithPanels)->Unit(benchmark::kMillisecond);

void BM_TiltKeystrokeThroughCommit(benchmark::State& state) {
    BenchPage bench;
    int round = 0;
    for (auto _ : state) {
        // The field is looked up in each round, because the deferred deletions at the end of a
        // round may free widgets the refresh has replaced. A pointer kept from the round before
        // could dangle.
        GermanNumberField* field = bench.tiltField();
        // The values run 21, 22 up to 29, then 20 and 21 again, starting from a tilt of 30. No
        // round repeats the value before it, so each one is a real change.
        field->lineEdit()->setText(QString::number(20 + (++round % 10)));
        // setText does not emit textEdited, which Qt reserves for typing, so the signal is sent by
        // hand before the edit is finished.
        emit field->lineEdit()->textEdited(field->lineEdit()->text());
        field->finishEdit();
        // No event loop runs here, so objects passed to deleteLater would pile up over the rounds.
        // Their deletion counts towards the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_TiltKeystrokeThroughCommit)->Unit(benchmark::kMillisecond);

// The real search on four of the roofs; ended is set when the worker leaves.
JobTask observedSearch(std::shared_ptr<std::atomic<bool>> ended) {
    // The flag is captured as a shared pointer, so it stays valid for the worker even if the round
    // that made it has ended.
    return [ended](const Json& input, const JobProgress& progress, const CancellationToken& cancel) -> std::any {
        struct Leave {
            std::shared_ptr<std::atomic<bool>> flag;
            // A destructor sets the flag on a normal return as well as on an exception, and only
            // after the search itself has returned.
            ~Leave() { flag->store(true); }
        } leave{ended};
        return layoutVariantSearchTask()(input, progress, cancel);
    };
}

Json fourRoofPlanner() {
    Json planner = twentyRoofs();
    planner["roofs"].erase(planner["roofs"].begin() + 4, planner["roofs"].end());
    return planner;
}

// The timed part is just the click on cancel and the check that the dialog is idle. Setup, the
// wait for the worker and the teardown run with the timer paused.
void BM_LayoutSearchCancelToIdle(benchmark::State& state) {
    BenchPage bench;
    WorkspaceController& controller = bench.model->controller();
    double workerEndMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        auto dialog = std::make_unique<LayoutOptimizationDialog>(controller, fourRoofPlanner(), nullptr,
                                                                 observedSearch(ended));
        dialog->findChild<QPushButton*>(QStringLiteral("search"))->click();
        // Cancel while the search is inside its variants.
        if (!bench.dispatcher->runUntil([&] { return dialog->state().tested >= 1 || !dialog->state().busy; })) std::abort();
        if (!dialog->state().busy) {
            state.SkipWithError(dialog->state().errorText.c_str());
            break;
        }
        QPushButton* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
        state.ResumeTiming();
        // The worker ends while the benchmark timer is paused, so its time is taken with a
        // separate clock.
        const auto clicked = std::chrono::steady_clock::now();
        cancel->click();
        // The dispatcher has not run since the click, so the dialog must leave its busy state
        // within the click itself.
        if (dialog->state().busy) std::abort();
        state.PauseTiming();
        bench.dispatcher->runUntil([&] { return ended->load(); });
        workerEndMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
        // Runs what is still queued while the dialog exists, before it is destroyed.
        bench.dispatcher->runPending();
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next round starts with PauseTiming, which needs a running timer.
        state.ResumeTiming();
    }
    // The library does not average a plain counter, so the sum is divided here: 50 ms over 5
    // rounds gives 10.
    state.counters["worker_end_ms"] = workerEndMs / static_cast<double>(state.iterations());
}
// The count is fixed because the library picks it from measured time alone. With a short click and
// a long paused search it would choose far too many rounds.
BENCHMARK(BM_LayoutSearchCancelToIdle)->Unit(benchmark::kMillisecond)->Iterations(5);

Json fiveCardResult() {
    const char* goals[] = {"Maximale Leistung", "Bester Kapitalwert", "Maximaler Jahresertrag",
                           "Niedrigste spezifische Kosten", "Weniger Montagereihen"};
    Json choices = Json::array();
    for (int i = 0; i < 5; ++i) {
        // Numbers differ from card to card, such as count 120 to 124 and npv 9000 down to 8800.
        // Mounting alternates, with "flat" for cards 0, 2 and 4 and "eastWest" for 1 and 3.
        choices.push_back(Json{{"goal", goals[i]}, {"detail", "Höchste Leistung der geprüften Raster"},
                               {"count", 120 + i}, {"kwp", 48.0 + i}, {"cost", 52000.0 + 300 * i}, {"npv", 9000.0 - 50 * i},
                               {"specificCost", 1080.0 + i}, {"pv", 46000.0 + 200 * i}, {"clipping", 12.0},
                               {"shadingLoss", 0.031}, {"electricalStatus", "geprüft"},
                               {"electricalReason", "6 Strings innerhalb der hinterlegten Gerätegrenzen; Ausführungsfreigabe separat."},
                               {"rows", 8 + i},
                               {"roof", Json{{"name", "Flachdach"}, {"mounting", i % 2 ? "eastWest" : "flat"}, {"tilt", 10 + 5 * i},
                                             {"azimuth", -15.0 * i}, {"directions", "Süd"}, {"rowGap", 0.8},
                                             {"orientation", "portrait"}}}});
    }
    return Json{{"tested", 57}, {"hasCosts", true}, {"flatRoof", true}, {"groundTables", false},
                {"baseline", choices[0]}, {"electricalChecked", true}, {"choices", choices}};
}

void BM_LayoutResultFiveCards(benchmark::State& state) {
    BenchPage bench;
    // Declared after the page, so the dialog is destroyed before the controller it uses.
    LayoutOptimizationDialog dialog(bench.model->controller(), fourRoofPlanner());
    dialog.resize(1000, 600);
    dialog.show();
    const Json result = fiveCardResult();
    for (auto _ : state) {
        dialog.showResult(result);
        // Widgets queued for deletion by showResult are gone before the headline is searched and
        // the picture taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QLabel* headline = dialog.findChild<QLabel*>(QStringLiteral("headline"));
        // Grabbing the headline's parent renders it with all its visible children, so layout and
        // painting are part of the time.
        QImage picture = headline->parentWidget()->grab().toImage();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_LayoutResultFiveCards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
