// The electrician plan page under typing: one keystroke in "Zuständiger
// Netzbetreiber" of a shared-supply building with 200 units (the most the
// building section takes one by one), from the key to the repainted page,
// with the plan check, the working view, the model, the open points and the
// sheets included. Offscreen Qt platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <string>

#include "../tests/support/ggv_fixture.hpp"
#include "../tests/support/single_line_fixtures.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "shell/german_number_field.hpp"
#include "single_line/diagram_sheet.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Creates the one QApplication on the first call and returns the same object afterwards. The
// argument count and array are static because Qt keeps referring to them for as long as the
// application lives. The platform variable must be set before the constructor runs, since that is
// where Qt picks its platform plugin. The object is never deleted, so it outlives every widget
// made here.
QApplication& application() {
    static int argc = 1;
    static char name[] = "plan-workspace-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

Json sharedSupplyBuilding(int count) {
    Json meters = Json::object();
    // The meter records come first because planProject takes them as part of the plan; the units
    // follow below under the same ids, "w1" up to "w" plus the count.
    for (int n = 1; n <= count; ++n) {
        std::string id = "w";
        id += std::to_string(n);
        std::string meterId = "1ESY";
        meterId += std::to_string(n);
        meters[id] = Json::object({{"meterId", meterId}, {"protection", "LS B32"},
                                   {"cableId", "NYM-J 5x10"}, {"protectionType", "auto"}});
    }
    Json project = single_line_fixtures::planProject(Json::object({{"unitMeters", meters}}),
                               Json::object({{"metering", "ggv"}, {"voltageLevel", "lv"}, {"enabled", true}}));
    Json ggv = parseJson(
        R"({"enabled": true, "inputMode": "units", "dataQuality": "estimate", "allocation": "static", "setupCost": 0,
            "localPriceCt": null, "meterCostYear": null,
            "checks": {"sameBuilding": true, "meters": false, "contracts": false, "allocation": false,
                       "residualSupply": false}})");
    ggv["units"] = Json::array();
    for (int n = 1; n <= count; ++n) {
        // Appended, not concatenated: g++ 12 warns falsely on "w" + to_string.
        std::string id = "w";
        id += std::to_string(n);
        // The second argument grows with the unit number, from 2100 for the first to 22000 for
        // unit 200, so no two units are alike in it. The third is false for every third unit.
        ggv["units"].push_back(testing_support::ggvUnit(id, 2000 + 100 * n, n % 3 != 0));
    }
    project["ggv"] = std::move(ggv);
    // The design is adopted only once the units are in the project. The settings are then read
    // from the result, so these steps cannot be swapped.
    project = single_line_fixtures::withAdoptedDesign(project, 4, Json::array());
    // A stored plan holds its settings whole, as the page writes them.
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    return project;
}

// Writes reach the project and notify the page, as the controller does.
class BenchModel final : public WorkspaceModel {
public:
    // Loads the reference data once, when the model is made before the timed loop.
    explicit BenchModel(Json project) : reference_(loadReferenceData(assetsDirectory())), project_(std::move(project)) {}
    // Hands out the live project and not a copy, so the page and the check after the loop see each
    // write at once.
    const Json& project() override { return project_; }
    std::string projectId() const override { return "bench"; }
    const Json& referenceData() const override { return reference_; }
    const Json& catalog() const override { return catalog_; }
    bool hasResult() const override { return false; }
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
    // The value is written and the revision raised before any listener runs, so a listener that
    // reads either finds the new state. Listeners run within this call, which puts the page
    // refresh inside the timed keystroke.
    void setProjectField(const std::string& path, const Json& value) override {
        setValueAtPath(project_, path, value);
        ++revision_;
        for (auto& listener : listeners_) listener();
    }
    // Edits made through this reference raise no revision and notify nobody; the caller has to
    // follow them with markProjectChanged.
    Json& editableProject() override { return project_; }
    void markProjectChanged(bool) override {
        ++revision_;
        for (auto& listener : listeners_) listener();
    }
    void saveProjectNow() override {}
    // This and the other requests that take a Done callback return without calling it, so a
    // benchmark that waits for one of them needs a different model.
    void awaitPendingSave(Done) override {}
    void finishBackups(Done) override {}
    void recalculateProject(Done) override {}
    std::filesystem::path resolveBackupFolder() const override { return "/tmp"; }
    std::vector<std::filesystem::path> listBackupFiles(const std::filesystem::path&) const override { return {}; }
    std::filesystem::path createManualBackup(const std::string&) override { return {}; }
    void verifyAndRestoreBackup(const std::filesystem::path&, const std::function<bool(const Json&)>&,
                                Done) override {}
    void restoreHistoryAsNewProject(std::int64_t) override {}
    // The id is the new length of the list, so the first listener gets 1. Listeners must not be
    // added from within a notification, because the notifying loops walk this same vector.
    ListenerId addListener(std::function<void()> listener) override {
        listeners_.push_back(std::move(listener));
        return listeners_.size();
    }
    // Does nothing: a listener stays registered as long as the model lives, and since the list
    // never shrinks no id is given out twice.
    void removeListener(ListenerId) override {}
    std::int64_t editRevision() const override { return revision_; }

private:
    Json reference_;
    Json project_;
    Json catalog_ = Json::object();
    std::vector<std::function<void()>> listeners_;
    std::int64_t revision_ = 0;
};

void BM_PlanWorkspaceKeystroke200Units(benchmark::State& state) {
    // Must come first, as Qt allows no widget before the application object exists.
    application();
    // Declared before the page, so the page is destroyed first and never outlives the model it was
    // given.
    BenchModel model(sharedSupplyBuilding(200));
    ElectricianPlanWorkspace page(model, [](int) {});
    model.addListener([&page] { page.refresh(); });
    page.resize(1200, 900);
    page.show();
    // Fetched once and used for all passes, which relies on a refresh keeping this field's widget
    // in place.
    QLineEdit* edit = page.planField("gridOperator")->lineEdit();
    edit->setFocus();
    int typed = 0;
    for (auto _ : state) {
        // Keeps the text short, so that late passes cost about the same as early ones. The first
        // 40 passes each add a letter; pass 41 clears the field with the clock stopped and then
        // types again. As a key always follows the clearing, the loop cannot end on an empty
        // field.
        if (++typed > 40) {
            state.PauseTiming();
            edit->clear();
            typed = 0;
            state.ResumeTiming();
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // Delivered directly and handled before the call returns, so no event loop is needed.
        QApplication::sendEvent(edit, &press);
        // Paints at once, where update() would only schedule it and leave the painting out of the
        // measured time.
        page.repaint();
    }
    // The keys must have reached the plan, or the figure says nothing.
    const Json& stored = model.project()["electricalDesign"]["gridOperator"];
    // The type is tested before the text is read, because reading a value of another type as a
    // string would throw.
    if (!stored.is_string() || stored.get<std::string>().empty()) state.SkipWithError(("no keystroke was stored: " + page.planField("gridOperator")->shownError().toStdString() + " / " + edit->text().toStdString()).c_str());
    if (page.sheets().empty()) state.SkipWithError(("no sheets: " + page.sheetError().toStdString()).c_str());
    state.counters["sheets"] = static_cast<double>(page.sheets().size());
}
BENCHMARK(BM_PlanWorkspaceKeystroke200Units)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
