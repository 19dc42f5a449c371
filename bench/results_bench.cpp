// The results page: the monthly chart, the next-step rules and a full
// rebuild of the page over the stored rooftop result, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "../tests/support/result_fixtures.hpp"
#include "document/project_document.hpp"
#include "engine/energy/price_status.hpp"
#include "results/monthly_energy_chart.hpp"
#include "results/next_steps.hpp"
#include "results/ui/results_page.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Builds the one Qt application on the first call and hands out the same object after that. The
// platform variable has to be set before the constructor runs, because Qt picks its platform
// plugin there. argc and argv are static because QApplication keeps referring to them. The object
// is never deleted, so no Qt teardown runs at exit.
QApplication& application() {
    static int argc = 1;
    static char name[] = "results_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Reads the fixture once and shares it, because the benchmark library may call a benchmark
// function several times while it looks for an iteration count.
const Json& rooftopResult() {
    static const Json result = testing_support::loadResultFixture("rooftop");
    return result;
}

// The reads the page makes; nothing is ever changed.
class BenchModel final : public WorkspaceModel {
public:
    // The reference data is loaded in the initialiser list because the body needs it to create the
    // project. result_ becomes a copy of the shared fixture, so a benchmark may change it without
    // altering what the others measure.
    BenchModel() : reference_(loadReferenceData(assetsDirectory())) {
        const Json profile = {{"name", "Bench GmbH"}, {"contact", ""}, {"phone", ""}, {"email", ""},
                              {"web", ""},            {"street", ""},  {"city", ""},  {"logo", ""}};
        project_ = ProjectDocumentService(reference_, profile).createProjectDocument();
        result_ = rooftopResult();
    }
    const Json& project() override { return project_; }
    std::string projectId() const override { return "bench"; }
    const Json& referenceData() const override { return reference_; }
    const Json& catalog() const override { return catalog_; }
    bool hasResult() const override { return true; }
    // Points at the member itself, so a write to result_ is seen at the next read without any
    // setter or notification.
    const Json* lastResult() const override { return &result_; }
    bool calculating() const override { return false; }
    std::string status() const override { return {}; }
    bool backupRunning() const override { return false; }
    std::string backupStatus() const override { return {}; }
    std::string backupError() const override { return {}; }
    Json currentCompanyProfile() const override { return Json::object(); }
    std::string companyId() const override { return "bench"; }
    std::string companyName() const override { return "Bench"; }
    std::filesystem::path supportFolder() const override { return "/tmp"; }
    const ProjectStore* store() const override { return nullptr; }
    void setProjectField(const std::string&, const Json&) override {}
    Json& editableProject() override { return project_; }
    void markProjectChanged(bool) override {}
    void saveProjectNow() override {}
    // The callback is dropped uncalled, as in the other operations here that take a Done, so code
    // run on this model must not wait for one.
    void awaitPendingSave(Done) override {}
    void finishBackups(Done) override {}
    void recalculateProject(Done) override {}
    std::filesystem::path resolveBackupFolder() const override { return "/tmp"; }
    std::vector<std::filesystem::path> listBackupFiles(const std::filesystem::path&) const override { return {}; }
    std::filesystem::path createManualBackup(const std::string&) override { return {}; }
    void verifyAndRestoreBackup(const std::filesystem::path&, const std::function<bool(const Json&)>&,
                                Done) override {}
    void restoreHistoryAsNewProject(std::int64_t) override {}
    // Nothing is stored and the same id is given out each time. The model therefore never
    // announces a change, and the page has to be refreshed by an explicit call.
    ListenerId addListener(std::function<void()>) override { return 1; }
    void removeListener(ListenerId) override {}

    // Public so that the refresh benchmark can alter the result between two refreshes.
    Json result_;

private:
    Json reference_;
    Json project_;
    Json catalog_ = Json::object();
};

void BM_MonthlyEnergyChart(benchmark::State& state) {
    const Json& monthly = rooftopResult()["year1"]["monthly"];
    for (auto _ : state) benchmark::DoNotOptimize(buildMonthlyEnergyChartSvg(monthly));
}
BENCHMARK(BM_MonthlyEnergyChart);

void BM_RecommendNextSteps(benchmark::State& state) {
    const Json& result = rooftopResult();
    // The project is taken from inside the same result, so the two arguments belong together.
    const Json& project = result["project"];
    for (auto _ : state) benchmark::DoNotOptimize(recommendNextSteps(project, result));
}
BENCHMARK(BM_RecommendNextSteps);

// The price check inside rule 3 hashes the cost inputs of a confirmed
// project; this is its share of the figure above.
void BM_ArePricesConfirmed(benchmark::State& state) {
    const Json& project = rooftopResult()["project"];
    for (auto _ : state) benchmark::DoNotOptimize(arePricesConfirmed(project));
}
BENCHMARK(BM_ArePricesConfirmed);

// Every iteration changes the result, so refresh() builds all cards anew
// (25 payment rows, the phase and storage tables, the chart and the audit).
void BM_ResultsPageRefresh(benchmark::State& state) {
    // Qt requires the application object before the first widget is constructed.
    application();
    BenchModel model;
    // Declared after the model it reads, so the page is destroyed first.
    ResultsPage page(model, [](int) {});
    page.resize(1200, 900);
    page.show();
    double kwp = 9.6;
    for (auto _ : state) {
        // Gives each pass a value not used before: 9.601, then 9.602 and so on.
        kwp += 0.001;
        model.result_["kwp"] = kwp;
        page.refresh();
    }
    // A plain counter, reported as it stands and not divided by the iterations.
    state.counters["builds"] = page.buildCount();
}
BENCHMARK(BM_ResultsPageRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
