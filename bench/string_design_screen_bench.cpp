// The string design screen: a refresh over an adopted design of four
// devices and 48 strings, and painting one roof face of 300 modules
// offscreen with the string plan painter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "design/electrical_inputs.hpp"
#include "design/ui/string_design_screen.hpp"
#include "planner/ui/string_plan_painter.hpp"
#include "shell/controller_model.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {
namespace {

// The first call builds the application and later calls return the same object. QApplication keeps
// references to argc and argv, so both must be static, and the platform variable has to be set
// before the constructor reads it. The application is never deleted.
QApplication& application() {
    static int argc = 1;
    static char name[] = "string_design_screen_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// One face of rows of 20 modules, 1.15 × 1.8 m each.
Json face(const std::string& name, int modules) {
    // Rounds up to whole rows: 288 modules give (288 + 19) / 20 = 15 rows, and so do 300.
    const int rows = (modules + 19) / 20;
    Json surface = Json::object();
    surface["name"] = name;
    // The outline leaves a margin around the grid: the last column ends at 0.2 + 1.16 * 19 + 1.134
    // = 23.374 of 23.5 m, and with 15 rows the last one ends at 27.442 of 27.7 m.
    surface["polygon"] = Json::array({Json::array({0.0, 0.0}), Json::array({23.5, 0.0}),
                                      Json::array({23.5, rows * 1.82 + 0.4}), Json::array({0.0, rows * 1.82 + 0.4})});
    Json placed = Json::array();
    for (int i = 0; i < modules; ++i) {
        // Modules run row by row as x, y, width, height; module 25 is column 5 of row 1, at x 6.0
        // and y 2.02.
        placed.push_back(Json::array({0.2 + 1.16 * (i % 20), 0.2 + 1.82 * (i / 20), 1.134, 1.762}));
    }
    surface["modules"] = std::move(placed);
    return surface;
}

// Four devices of three trackers with four strings each; twelve modules a
// string, over two faces of 288 modules each.
Json adoptedProject(const Json& example) {
    Json project = example;
    project["roof"] = Json::object({{"spec", {{"w", 1.134}, {"h", 1.762}, {"wp", 400}}},
                                    {"surfaces", Json::array({face("Süd", 288), face("Nord", 288)})}});
    Json strings = Json::array();
    for (int s = 0; s < 48; ++s) {
        // String 29 gets device 2, tracker 1, port 1 and roof 1, all counted from zero; the record
        // stores the first three plus one, hence the id WR3-M2-S2.
        const int device = s / 12, tracker = (s % 12) / 4, port = s % 4, roof = s / 24;
        Json indices = Json::array();
        // Module indices restart on each face: string 29 takes 60 to 71 of the second one. The 24
        // strings of a face use each of its 288 modules exactly once.
        for (int m = 0; m < 12; ++m) indices.push_back((s % 24) * 12 + m);
        strings.push_back({{"device", device + 1}, {"tracker", tracker + 1}, {"port", port + 1},
                           {"id", "WR" + std::to_string(device + 1) + "-M" + std::to_string(tracker + 1) + "-S" +
                                      std::to_string(port + 1)},
                           {"surface", roof == 0 ? "Süd" : "Nord"}, {"roofIndex", roof}, {"length", 12},
                           {"parallel", 1}, {"moduleIndices", indices}, {"vocCold", 612.4}, {"vmpHot", 421.3},
                           {"vmpCold", 505.0}, {"isc", 11.43}, {"imp", 10.96}});
    }
    // The totals must fit the strings: 48 * 12 * 400 W = 230.4 kWp, and 230.4 / 100 kW gives the
    // ratio 2.304.
    Json selected = {{"inverter", {{"id", "bench-inverter"}, {"name", "Bench 25"}}}, {"units", 4}, {"acKw", 100.0},
                     {"dcAcRatio", 2.304}, {"strings", strings}, {"warnings", Json::array()},
                     {"loadLimitingRequired", false}};
    project["system"]["inverterKw"] = 100.0;
    Json electrical = {{"version", 1}, {"kwp", 230.4}, {"loadLimitAccepted", false}, {"selected", selected}};
    project["electrical"] = electrical;
    // The fingerprint is taken last, because it is computed from the project with the new roof and
    // inverter power already in it.
    project["electrical"]["fingerprint"] = serializeElectricalInputs(project);
    return project;
}

// Members are destroyed in reverse order, so the scheduler and dispatcher outlive the model whose
// controller was built on them.
struct BenchScreen {
    std::filesystem::path folder;
    ManualScheduler scheduler;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<StringDesignScreen> screen;

    BenchScreen() {
        application();
        std::string pattern = (std::filesystem::temp_directory_path() / "vantero-strings-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so afterwards the pattern holds the real
        // folder name.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        auto controller = std::make_unique<WorkspaceController>(scheduler, dispatcher);
        controller->initialize(loadReferenceData(assetsDirectory()), Json::array(), Json::array(), folder);
        controller->setCompany(ActiveCompany{"bench", "Bench Solar", Json::object()});
        controller->setCompanyProfile(Json{{"name", "Bench Solar"}});
        ProjectStore store = openProjectStore((folder / "vantero.sqlite").string());
        // The company id goes into the store before the store is moved into the controller, and it
        // equals the id of the active company set above.
        writeSetting(store, kCompanyIdSetting, "bench");
        controller->setStore(std::move(store));
        const Json example =
            controller->documents().openProjectDocument(jsonAt(controller->referenceData(), "exampleProject"));
        controller->setProject(adoptedProject(example));
        controller->setProjectId("bench-project");
        model = std::make_unique<ControllerModel>(std::move(controller));
        screen = std::make_unique<StringDesignScreen>(*model, [](int) {});
        screen->resize(1280, 900);
        if (!screen->adoptedCard()) std::abort();  // the design must count as current
    }
    // The screen was built on the model and goes first; the model then takes the controller and
    // its store with it before the folder is deleted. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    ~BenchScreen() {
        screen.reset();
        model.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_RefreshWithAdoptedDesign(benchmark::State& state) {
    BenchScreen bench;
    for (auto _ : state) {
        bench.screen->refresh();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshWithAdoptedDesign)->Unit(benchmark::kMillisecond);

// The refresh after the adopted record changed: the card is built anew.
void BM_RefreshRebuildingTheAdoptedCard(benchmark::State& state) {
    BenchScreen bench;
    // This refers to the record inside the controller's project, so each edit below is seen by the
    // next refresh without going through a setter.
    Json& selected = bench.model->workspaceController()->project()["electrical"]["selected"];
    int round = 0;
    for (auto _ : state) {
        // The running number makes the record differ from the previous round, so no refresh meets
        // an unchanged one.
        selected["warnings"] = Json::array({"Runde " + std::to_string(++round)});
        bench.screen->refresh();
        // No event loop runs here, so objects released with deleteLater would pile up over the
        // rounds; sending the events by hand frees them, and that cost is part of the measured
        // time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_RefreshRebuildingTheAdoptedCard)->Unit(benchmark::kMillisecond);

void BM_PaintFaceOf300Modules(benchmark::State& state) {
    application();
    Json strings = Json::array();
    // 25 strings of 12 cover modules 0 to 299. Device and tracker count from zero here: string 17
    // is device 1, tracker 1, port 1.
    for (int s = 0; s < 25; ++s) {
        Json indices = Json::array();
        for (int m = 0; m < 12; ++m) indices.push_back(s * 12 + m);
        strings.push_back({{"device", s / 12}, {"tracker", (s / 4) % 3}, {"port", s % 4}, {"moduleIndices", indices}});
    }
    const StringPlanPainter painter(face("Süd", 300), strings);
    QImage image(1200, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each round starts from a blank image so that no drawing lands on top of the last; the
        // fill is timed too.
        image.fill(Qt::white);
        QPainter p(&image);
        painter.paint(p, QSizeF(image.size()));
        // The painter is ended before the pixels are handed to DoNotOptimize, so the drawing is
        // complete by then.
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PaintFaceOf300Modules)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
