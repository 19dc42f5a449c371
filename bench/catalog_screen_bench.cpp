// The catalog screen over 5,000 articles: building the search model with
// its search texts, one keystroke's filter, and the screen's refresh after
// a keystroke offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "catalog/catalog_search.hpp"
#include "catalog/ui/product_catalog_screen.hpp"
#include "shell/controller_model.hpp"
#include "workspace/active_company.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

// Creates the one QApplication on the first call and returns the same object afterwards. It is
// never deleted, so no Qt teardown runs during static destruction. argc and argv are static
// because QApplication keeps referring to them for as long as it lives.
QApplication& application() {
    static int argc = 1;
    static char name[] = "catalog_screen_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Must be set before the constructor runs, since Qt picks its platform plugin there;
        // "offscreen" lets the benchmark run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// 5,000 articles of four kinds with manufacturer data, in name order.
Json products() {
    static const char* makers[] = {"Sonnwerk", "Wandel", "Rheintal", "Ärger Solar", "alpha"};
    Json list = Json::array();
    for (int k = 0; k < 5000; ++k) {
        // Starting at 10000 keeps the number at five digits, so the order by name equals the order
        // by index. For k = 7 the name is "Artikel 10007 WR-7K.TL", the sku "SKU 10007-TL (M1)"
        // and the maker "Rheintal".
        const std::string n = std::to_string(10000 + k);
        Json a{{"id", "art-" + n},
               {"name", "Artikel " + n + " WR-" + std::to_string(k % 20) + "K.TL"},
               {"sku", "SKU " + n + "-TL (M" + std::to_string(k % 3) + ")"},
               {"manufacturer", makers[k % 5]},
               {"category", k % 4 == 0 ? "module" : k % 4 == 1 ? "inverter" : k % 4 == 2 ? "battery" : "pv"},
               {"unit", "Stück"},
               {"price", 100 + k},
               {"notes", ""}};
        a["manufacturerSpec"] = Json{{"series", "Serie " + std::to_string(k % 40)},
                                     {"application", k % 2 ? "residential" : "ggv"}};
        list.push_back(std::move(a));
    }
    return list;
}

void BM_BuildSearchModel(benchmark::State& state) {
    const Json list = products();
    for (auto _ : state) {
        // A new model in each iteration, so nothing prepared by an earlier one is reused. Asking
        // for a text makes sure the search texts are part of what is measured.
        CatalogSearchModel model(list);
        benchmark::DoNotOptimize(model.productSearchText(0));
    }
}
BENCHMARK(BM_BuildSearchModel)->Unit(benchmark::kMillisecond);

void BM_KeystrokeFilter(benchmark::State& state) {
    CatalogSearchModel model(products());
    // Asked for once before the loop, so that work the model may put off until the first request
    // does not count as filtering.
    model.productSearchText(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filterCatalogProducts(model, "", "", "", "wr-1 gebäudestrom"));
    }
}
BENCHMARK(BM_KeystrokeFilter)->Unit(benchmark::kMillisecond);

// A complete catalog screen on a temporary store. Scheduler and dispatcher are declared first
// because the controller is built on them, and members are destroyed in reverse order.
struct BenchScreen {
    ManualScheduler scheduler;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::filesystem::path folder;
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<ProductCatalogScreen> screen;
    BenchScreen() {
        application();
        std::string pattern = (std::filesystem::temp_directory_path() / "catalog-bench-XXXXXX").string();
        // mkdtemp writes the final name over the six X's in place, which is why pattern is a
        // writable string and is read only afterwards.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        auto controller = std::make_unique<WorkspaceController>(scheduler, dispatcher);
        controller->initialize(loadReferenceData(assetsDirectory()), Json::array(), Json::array(), folder);
        controller->setCompany(ActiveCompany{"bench", "Bench Solar", Json::object()});
        controller->setStore(openProjectStore((folder / "vantero.sqlite").string()));
        Json catalog = emptyCatalog("Bench Solar");
        catalog["products"] = products();
        controller->setCatalog(std::move(catalog));
        // Needs initialize to have run, as both the document service and the reference data are
        // taken from the controller.
        controller->setProject(controller->documents().openProjectDocument(
            jsonAt(controller->referenceData(), "exampleProject")));
        controller->setProjectId("bench-project");
        // The controller is moved into the model here and the local pointer is null from then on,
        // so its setup has to be finished by now.
        model = std::make_unique<ControllerModel>(std::move(controller));
        screen = std::make_unique<ProductCatalogScreen>(*model, [](int) {});
        screen->resize(1280, 900);
        screen->show();
    }
    ~BenchScreen() {
        // The screen refers to *model and so goes first; the model goes before the folder in which
        // the store's file lies.
        screen.reset();
        model.reset();
        // The overload with an error code does not throw on a file system error; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// One typed character: the search field's change filters and refreshes.
void BM_ScreenRefreshAfterKeystroke(benchmark::State& state) {
    BenchScreen bench;
    QLineEdit* search = bench.screen->searchField();
    int round = 0;
    for (auto _ : state) {
        // QLineEdit reports a change only when the text really differs, so the two texts
        // alternate: "wr-1" in the first round, "wr-" in the second.
        search->setText((++round % 2) ? QStringLiteral("wr-1") : QStringLiteral("wr-"));
        bench.screen->refresh();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenRefreshAfterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
