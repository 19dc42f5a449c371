// The planner page offscreen: a full refresh with 20 roofs, a selected
// roof and both side panels, and a keystroke in "Modulneigung (°)"
// through the commit and the refresh it causes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "planner/planner_screen_state.hpp"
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

QApplication& application() {
    static int argc = 1;
    static char name[] = "planner_screen_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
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
        const double lng0 = 7.0 + i * 0.0002, lat0 = 51.0;
        const double dLng = 8.0 / (111320.0 * 0.6293), dLat = 5.0 / 110540.0;
        Json roof = {{"id", "roof-" + std::to_string(i + 1)}, {"name", "Dach " + std::to_string(i + 1)},
                     {"polygon", Json::array({Json::array({lat0, lng0}), Json::array({lat0, lng0 + dLng}),
                                              Json::array({lat0 + dLat, lng0 + dLng}), Json::array({lat0 + dLat, lng0})})},
                     {"tilt", 30}, {"azimuth", 0}, {"mounting", "pitched"}};
        planner["roofs"].push_back(roof);
    }
    return planner;
}

struct BenchPage {
    std::filesystem::path folder;
    ManualScheduler scheduler;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<PlannerPage> page;

    BenchPage() {
        application();
        std::string pattern = (std::filesystem::temp_directory_path() / "vantero-planner-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        auto controller = std::make_unique<WorkspaceController>(scheduler, dispatcher);
        controller->initialize(loadReferenceData(assetsDirectory()), Json::array(), Json::array(), folder);
        controller->setCompany(ActiveCompany{"bench", "Bench Solar", Json::object()});
        ProjectStore store = openProjectStore((folder / "vantero.sqlite").string());
        writeSetting(store, kCompanyIdSetting, "bench");
        writeSetting(store, "mapTileHostEsri", "http://127.0.0.1:9");
        controller->setStore(std::move(store));
        const Json example =
            controller->documents().openProjectDocument(jsonAt(controller->referenceData(), "exampleProject"));
        Json project = example;
        project["planner"] = twentyRoofs();
        controller->setProject(project);
        controller->setProjectId("bench-project");
        model = std::make_unique<ControllerModel>(std::move(controller));
        page = std::make_unique<PlannerPage>(*model, [](int) {});
        page->state()->mapBackgroundKey = "none";
        page->state()->selected = 3;
        page->resize(1300, 900);
        page->refresh();
    }
    ~BenchPage() {
        page.reset();
        model.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    GermanNumberField* tiltField() const {
        for (GermanNumberField* f : page->sidePanels()->findChildren<GermanNumberField*>()) {
            if (f->labelText() == QStringLiteral("Modulneigung (°)")) return f;
        }
        std::abort();
    }
};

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
        GermanNumberField* field = bench.tiltField();
        field->lineEdit()->setText(QString::number(20 + (++round % 10)));
        emit field->lineEdit()->textEdited(field->lineEdit()->text());
        field->finishEdit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_TiltKeystrokeThroughCommit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
