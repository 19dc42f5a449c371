// The variant comparison: its PDF of four calculated variants, and a
// refresh of the variants page over a group of eight stored variants,
// offscreen, once in place and once after the store changed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>

#include "asset_file.hpp"
#include "example_project.hpp"
#include "exports/document_builders.hpp"
#include "results/ui/variant_comparison_page.hpp"
#include "shell/controller_model.hpp"
#include "support/bench_form_host.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/scheduler.hpp"
#include "workspace/startup.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {
namespace {

// The rows share one project and differ where a value depends on k. Their figures are plain
// formulas, so no simulation has to run for them.
Json comparisonRows() {
    Json rows = Json::array();
    Json project = bench::exampleProject();
    project["meta"]["customerName"] = "Familie Berg";
    project["meta"]["customerCity"] = "Ulm";
    const char* const names[] = {"Variante 1", "Variante 2", "Variante 3", "Variante 4"};
    const char* const ids[] = {"v1", "v2", "v3", "v4"};
    for (int k = 0; k < 4; ++k) {
        Json variant = project;
        // Gives loan rates of 0.03, 0.04, 0.05 and 0.06. The change goes into a copy, so the
        // shared project is unchanged for the next row.
        variant["economics"]["loanRate"] = 0.03 + 0.01 * k;
        // Row 0 has no battery and costs 18000, row 3 has 15 kWh and costs 25500; prices are
        // complete in rows 0 and 2.
        rows.push_back(Json{{"id", ids[k]}, {"name", names[k]},
                            {"project", variant}, {"pricesComplete", k % 2 == 0}, {"kwp", 9.9 + k},
                            {"inverterKw", 8.2}, {"batteryKwh", 5.0 * k}, {"invest", 18000 + 2500 * k},
                            {"priceBasis", "net"}, {"pv", 9300 + 900 * k}, {"selfConsumption", 0.3 + 0.05 * k},
                            {"autarky", 0.5}, {"gridImport", 2100}, {"feed", 6000}, {"npv", 4000 - 300 * k},
                            {"payback", 11.5}, {"horizon", 20}, {"source", "PVGIS 5.3"},
                            {"shading", Json{{"lossFraction", 0.02}}}});
    }
    return rows;
}

void BM_VariantComparisonPdfFourRows(benchmark::State& state) {
    const Json rows = comparisonRows();
    const Json installer = {{"name", "Bench GmbH"}, {"city", "Ulm"}, {"logo", ""}};
    const ExportFonts fonts{bench::readAssetFile("fonts/NotoSans-Regular.ttf"),
                            bench::readAssetFile("fonts/NotoSans-Bold.ttf")};
    for (auto _ : state) benchmark::DoNotOptimize(buildVariantComparisonPdf(rows, installer, fonts));
}
BENCHMARK(BM_VariantComparisonPdfFourRows)->Unit(benchmark::kMillisecond);

// A started workspace whose group holds eight stored variants.
struct EightVariants {
    std::filesystem::path support;
    ManualScheduler scheduler;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<VariantComparisonPage> page;

    EightVariants() {
        // Comes first because the page created below needs Qt's application object.
        bench::application();
        support = std::filesystem::temp_directory_path() / "vantero-variants-bench";
        // The folder name is fixed, so remains of a run that broke off are cleared first, and only
        // one of these objects may exist at a time.
        std::filesystem::remove_all(support);
        auto controller = startWorkspace(assetsDirectory(), support, scheduler, dispatcher);
        createExampleProject(*controller);
        // Starts at 2 because the example project already counts as the first variant; with a
        // limit of eight this adds seven.
        for (int k = 2; k <= kMaxVariantsPerGroup; ++k) controller->createVariant("Variante " + std::to_string(k));
        // The model takes over the controller, which is reached through model->controller() from
        // here on.
        model = std::make_unique<ControllerModel>(std::move(controller));
        page = std::make_unique<VariantComparisonPage>(*model, [](int) {});
    }
    ~EightVariants() {
        // The page refers to the model, and the model holds the controller that works in the
        // folder, so they go in that order. Left to the members' own destruction, both would
        // outlive the folder.
        page.reset();
        model.reset();
        std::filesystem::remove_all(support);
    }
};

void BM_VariantsPageRefreshEightVariants(benchmark::State& state) {
    EightVariants workspace;
    // Nothing is changed between these refreshes, so the loads counter shows whether the page
    // reads the group again all the same.
    for (auto _ : state) workspace.page->refresh();
    state.counters["loads"] = workspace.page->groupLoads();
}
BENCHMARK(BM_VariantsPageRefreshEightVariants)->Unit(benchmark::kMillisecond);

void BM_VariantsPageRefreshAfterStoreChange(benchmark::State& state) {
    EightVariants workspace;
    WorkspaceController& c = workspace.model->controller();
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates the name, so each save in the loop stores something different from the one
        // before. With a constant name, later saves would bring no new content.
        flip = !flip;
        c.project()["meta"]["customerName"] = flip ? "Familie Berg" : "Familie Brandt";
        // Saved directly and before timing resumes, so the write is not measured and the refresh
        // meets a store that has already changed.
        c.saveProjectNow();
        state.ResumeTiming();
        workspace.page->refresh();
    }
    state.counters["loads"] = workspace.page->groupLoads();
}
BENCHMARK(BM_VariantsPageRefreshAfterStoreChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
