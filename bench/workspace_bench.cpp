// The project store's share of a background save (a typical 200 KB project
// with its version, on a file store, end to end), the project list over
// 1,000 stored projects, and the controller's side: one keystroke edit on
// the main thread and one background save from timer to applied answer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/scheduler.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"
#include "support/bench_folder.hpp"

using namespace vantero;

namespace {

// About 200 KB of JSON text: meta data, surfaces and a consumption series.
Json typicalProject(int revision) {
    Json p = Json::object();
    p["kind"] = "solkit.project";
    p["schemaVersion"] = 29;
    p["meta"] = {{"customerName", "Familie Müller"},
                 {"projectNo", "P-2024-" + std::to_string(revision % 1000)},
                 {"customerStreet", "Hauptstraße 12"},
                 {"customerCity", "Oberhausen"}};
    Json surfaces = Json::array();
    for (int s = 0; s < 8; ++s) {
        surfaces.push_back({{"name", "Dachfläche " + std::to_string(s)}, {"tilt", 35}, {"azimuth", -12.5 + s},
                            {"moduleCount", 18}});
    }
    p["system"] = {{"surfaces", surfaces}, {"revision", revision}};
    Json series = Json::array();
    for (int h = 0; h < 8760 * 3; ++h) series.push_back(0.125 + 0.001 * ((h * 7919 + revision) % 4001));
    p["consumption"] = {{"hourlyKwh", series}};
    return p;
}

void BM_BackgroundSaveWrite(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.file("vantero.sqlite");
    { openProjectStore(path); }
    int revision = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Json project = typicalProject(++revision);
        state.ResumeTiming();
        // What the save worker does after validation: encode, own connection,
        // one transaction with the version, commit, close.
        const std::string text = writeJson(project);
        bytes = text.size();
        ProjectStore store = openProjectStore(path, false);
        WriteTransaction tx(store.connection());
        writeProjectWithHistory(store, "p", text, "Familie Müller");
        writeSetting(store, "currentProject", "p");
        tx.commit();
        closeProjectStore(store);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BackgroundSaveWrite)->Unit(benchmark::kMillisecond);

class ThousandProjects {
public:
    ThousandProjects() : store_(openProjectStore(folder_.file("list.sqlite"))) {
        const char* cities[] = {"Oberhausen", "Essen", "Köln", "Düsseldorf", "Bochum"};
        WriteTransaction tx(store_.connection());
        for (int i = 0; i < 1000; ++i) {
            Json p = Json::object();
            p["meta"] = {{"customerName", (i % 7 == 0 ? "Müller " : "Schmidt ") + std::to_string(i)},
                         {"projectNo", "P-" + std::to_string(i)},
                         {"customerStreet", "Weg " + std::to_string(i % 40)},
                         {"customerCity", cities[i % 5]}};
            p["filler"] = std::string(2000, 'x');
            writeProjectMap(store_, "id" + std::to_string(i), p);
        }
        tx.commit();
    }
    const ProjectStore& store() const { return store_; }

private:
    BenchFolder folder_;
    ProjectStore store_;
};

void BM_ProjectList(benchmark::State& state, const char* search, bool limited) {
    static ThousandProjects projects;
    ProjectListQuery query;
    query.search = search;
    if (limited) query.limit = 100;
    std::size_t rows = 0;
    for (auto _ : state) {
        const Json list = queryProjectList(projects.store(), query);
        rows = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_ProjectList, all_1000, "", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProjectList, first_page_100, "", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProjectList, search_two_words, "  Müller 12", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProjectList, search_city_page, "köln", true)->Unit(benchmark::kMicrosecond);

// One keystroke in a form field: the edit with its dependent-field rules on
// the example project as the program opens it.
void BM_FieldEdit(benchmark::State& state, const char* path, double number) {
    static const Json referenceData = loadReferenceData(assetsDirectory());
    static const ProjectDocumentService documents(
        referenceData, Json::object({{"name", "Solar Nord GmbH"}, {"contact", ""}, {"phone", ""}, {"email", ""},
                                     {"web", ""}, {"street", ""}, {"city", ""}, {"logo", ""}}));
    const Json catalog = Json::object({{"products", Json::array()}});
    const FieldEditContext context{referenceData, catalog};
    Json project = documents.openProjectDocument(referenceData["exampleProject"]);
    int keystroke = 0;
    for (auto _ : state) {
        ++keystroke;
        const Json value = number != 0 ? Json(number + (keystroke % 7) * 0.01)
                                       : Json("Familie Beispiel " + std::to_string(keystroke % 100));
        applyProjectFieldEdit(project, path, value, context);
        benchmark::DoNotOptimize(project);
    }
}
BENCHMARK_CAPTURE(BM_FieldEdit, customer_name, "meta.customerName", 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FieldEdit, module_power, "system.modulePowerWp", 400.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FieldEdit, latitude, "location.lat", 52.5)->Unit(benchmark::kMicrosecond);
// A controller over a file store with the example project of the
// reference data, as the program holds it after start-up.
class OpenWorkspace {
public:
    OpenWorkspace() : controller_(scheduler_, dispatcher_) {
        controller_.initialize(loadReferenceData(assetsDirectory()), Json::array(), Json::array(),
                               std::filesystem::path(folder_.file("")));
        controller_.setCompany(ActiveCompany{"bench", "Bench Solar", Json::object()});
        controller_.setCompanyProfile(Json{{"name", "Bench Solar"}});
        ProjectStore store = openProjectStore(folder_.file("vantero.sqlite"));
        writeSetting(store, kCompanyIdSetting, "bench");
        controller_.setStore(std::move(store));
        controller_.setProject(controller_.documents().openProjectDocument(
            jsonAt(controller_.referenceData(), "exampleProject")));
        controller_.setProjectId("bench-project");
    }
    WorkspaceController& controller() { return controller_; }
    ManualDispatcher& dispatcher() { return *dispatcher_; }

private:
    BenchFolder folder_;
    ManualScheduler scheduler_;
    std::shared_ptr<ManualDispatcher> dispatcher_ = std::make_shared<ManualDispatcher>();
    WorkspaceController controller_;
};

// setProjectField + markProjectChanged at one field, as a keystroke in the
// customer name does (target: under 2 ms on the main thread).
void BM_KeystrokeEdit(benchmark::State& state) {
    OpenWorkspace workspace;
    WorkspaceController& controller = workspace.controller();
    int n = 0;
    for (auto _ : state) {
        try {
            controller.setProjectField("meta.customerName", Json("Familie Müller " + std::to_string(++n)));
        } catch (const std::logic_error& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}
BENCHMARK(BM_KeystrokeEdit)->Unit(benchmark::kMicrosecond);

// The controller's share of the keystroke without the field rules: the
// write at the path and the change step.
void BM_WriteAndMarkProjectChanged(benchmark::State& state) {
    OpenWorkspace workspace;
    WorkspaceController& controller = workspace.controller();
    int n = 0;
    for (auto _ : state) {
        setValueAtPath(controller.project(), "meta.customerName", Json("Familie Müller " + std::to_string(++n)));
        controller.markProjectChanged(false);
    }
}
BENCHMARK(BM_WriteAndMarkProjectChanged)->Unit(benchmark::kMicrosecond);

// One keystroke in a unit name of a shared supply with 200 metered units
// (8,760 + 35,040 values each): the edit check validates the whole document
// the save will see, written in place without a copy.
void BM_KeystrokeEditWith200MeteredUnits(benchmark::State& state) {
    OpenWorkspace workspace;
    WorkspaceController& controller = workspace.controller();
    Json meter = Json::object({{"source", "Bench-Zähler"}, {"year", 2025}, {"timeBasis", "local-normalized"},
                               {"intervalMinutes", 15}, {"unit", "kwh"}});
    Json hourly = Json::array();
    Json quarters = Json::array();
    for (int h = 0; h < 8760; ++h) {
        hourly.push_back(0.48);
        for (int q = 0; q < 4; ++q) quarters.push_back(0.12);
    }
    meter["hourlyKwh"] = std::move(hourly);
    meter["intervalKwh"] = std::move(quarters);
    meter["originalKwh"] = 0.48 * 8760;
    Json ggv = Json::parse(R"({"enabled":true,"inputMode":"units","unitCount":6,"participantCount":6,
        "annualBuildingKwh":0,"dataQuality":"estimate","allocation":"dynamic","localPriceCt":null,
        "meterCostYear":null,"setupCost":0,"units":[],"checks":{"sameBuilding":false,"meters":false,
        "contracts":false,"allocation":false,"residualSupply":false}})");
    for (int i = 0; i < 200; ++i) {
        ggv["units"].push_back(Json{{"id", "unit-" + std::to_string(i + 1)}, {"name", "Wohneinheit"},
                                    {"annualKwh", 4204.8}, {"participating", true}, {"weight", 1},
                                    {"retailPriceCt", 30}, {"measured", meter}});
    }
    controller.project()["ggv"] = std::move(ggv);
    controller.project()["schemaVersion"] = 24;
    int n = 0;
    for (auto _ : state) {
        try {
            controller.setProjectField("ggv.units.199.name", Json("Wohnung " + std::to_string(++n % 100)));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}
BENCHMARK(BM_KeystrokeEditWith200MeteredUnits)->Unit(benchmark::kMillisecond);

// One autosave end to end: token, copy, worker validation, own connection,
// guarded transaction with the version, answer applied on the main thread
// (target: under 200 ms).
void BM_BackgroundSaveEndToEnd(benchmark::State& state) {
    OpenWorkspace workspace;
    WorkspaceController& controller = workspace.controller();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        controller.project()["meta"]["customerName"] = "Familie Müller " + std::to_string(++n);
        controller.markProjectChanged(false);
        state.ResumeTiming();
        controller.saveProjectSoon();
        workspace.dispatcher().runUntil([&] { return !controller.saveRunning(); });
        if (controller.status() != kStatusSaved) {
            state.SkipWithError(controller.status().c_str());
            break;
        }
    }
}
BENCHMARK(BM_BackgroundSaveEndToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
