// The electrical yield inputs: the device profiles editor's refresh over an
// adopted design of 200 strings in a park of four groups, and reading a
// profile file with a 30 × 30 cell grid and 12 curves of 200 points into
// the settings.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "design/device_profile_file.hpp"
#include "design/electrical_yield_settings.hpp"
#include "design/ui/device_profiles_editor.hpp"
#include "workspace/scheduler.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

// Built on the first call and reused after that; the pointer is never deleted, so the application
// lasts until the process ends. argc and argv are static because QApplication keeps referring to
// them for its whole life.
QApplication& application() {
    static int argc = 1;
    static char name[] = "yield_inputs_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Must come before the constructor, which picks the platform plugin; set later it would
        // have no effect, and a machine without a display could not run the benchmark.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Curve c lies at 100 × (c + 1) volts, and its points run from 50 upwards in steps of 50 while the
// second value climbs evenly from 0.9 to 0.97. Needs at least two points: with one, the division
// by points - 1 is 0/0.
Json curveProfile(int curves, int points) {
    Json profile = Json{{"version", 1}, {"source", "Datenblatt"}, {"standbyW", 2.0}, {"startupW", 20.0}};
    profile["curves"] = Json::array();
    for (int c = 0; c < curves; ++c) {
        Json list = Json::array();
        for (int p = 0; p < points; ++p) {
            list.push_back(Json::array({50.0 * (p + 1), 0.9 + 0.07 * p / (points - 1)}));
        }
        profile["curves"].push_back(Json{{"voltage", 100.0 * (c + 1)}, {"points", std::move(list)}});
    }
    return profile;
}

// Three bypass groups over rows × columns cells, one path each.
Json cellGrid(int rows, int columns) {
    Json stages = Json::array();
    // Whole-number division: 6 × 10 cells give 20 per group, so group 1 holds cells 20 to 39. Keep
    // rows × columns a multiple of 3, or the last cells end up in no path.
    const int perGroup = rows * columns / 3;
    for (int g = 0; g < 3; ++g) {
        Json path = Json::array();
        for (int c = 0; c < perGroup; ++c) path.push_back(g * perGroup + c);
        // The nesting is stage, then its paths, then the cell numbers of a path; the extra array
        // stays even though each stage has a single path.
        stages.push_back(Json::array({std::move(path)}));
    }
    Json network = parseJson(R"({"version": 1, "source": "Herstellerkennlinie",
        "reference": {"il": 9.5, "io": 1e-10, "a": 1.6, "rs": 0.3, "rsh": 300.0, "alpha": 0.004, "bypass": 0.5}})");
    network["rows"] = rows;
    network["columns"] = columns;
    network["stages"] = std::move(stages);
    return network;
}

Json article(const std::string& id, const char* category) {
    return Json{{"id", id}, {"name", "Gerät " + id}, {"category", category}};
}

// Appending keeps g++ 12's string-overflow check quiet, which a literal plus
// std::to_string sets off at -O3.
std::string numbered(const char* prefix, int n) {
    std::string text = prefix;
    text += std::to_string(n);
    return text;
}

// 200 strings of 20 modules over four park groups, resistances entered.
Json parkProject() {
    Json project = Json::object();
    project["schemaVersion"] = 23;
    project["battery"] = Json{{"enabled", true}, {"coupling", "dc"}};
    Json blocks = Json::array();
    for (int b = 0; b < 4; ++b) {
        blocks.push_back(Json{{"id", numbered("g", b + 1)}, {"name", numbered("Gruppe ", b + 1)},
                              {"units", 1}, {"allocations", Json::array()}});
    }
    project["groundPark"] = Json{{"enabled", true}, {"blocks", std::move(blocks)}};
    Json settings = defaultElectricalYieldSettings();
    settings["enabled"] = true;
    settings["module"] = cellGrid(6, 10);
    settings["inverter"] = curveProfile(2, 10);
    Json strings = Json::array();
    for (int s = 0; s < 200; ++s) {
        // Fifty strings per group: s = 57 becomes "g2-WR1-M8-S1" with roofIndex 1. The "g2"
        // matches the block id built above.
        const std::string id = numbered("g", s / 50 + 1) + numbered("-WR1-M", s % 50 + 1) + "-S1";
        Json indices = Json::array();
        // Module numbers start again at 0 in each group, so s = 57 takes 140 to 159 and the last
        // string of a group ends at 999.
        for (int m = 0; m < 20; ++m) indices.push_back((s % 50) * 20 + m);
        strings.push_back(Json{{"id", id}, {"roofIndex", s / 50}, {"surface", "Feld"}, {"moduleIndices", indices}});
        // Keyed by the same id as the string entry; the two must stay in step for each string to
        // have its resistance.
        settings["stringResistance"][id] = 0.25;
    }
    for (int b = 0; b < 4; ++b) {
        settings["parkEquipment"].push_back(Json{{"id", numbered("g", b + 1)},
                                                 {"inverter", article(numbered("wr-", b), "inverter")},
                                                 {"curve", nullptr}});
    }
    // The settings are moved out here, so everything written to them has to come before this line.
    project["system"]["electricalYield"] = std::move(settings);
    project["electrical"]["selected"]["strings"] = std::move(strings);
    return project;
}

// Members are destroyed from the last to the first: the editor goes before the controller it was
// built on, and the controller before its dispatcher and scheduler. Keep this order.
struct BenchEditor {
    ManualScheduler scheduler;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::unique_ptr<WorkspaceController> controller;
    std::unique_ptr<DeviceProfilesEditor> editor;

    BenchEditor() {
        // Qt needs the application object before any widget is made, so this runs ahead of the
        // editor.
        application();
        controller = std::make_unique<WorkspaceController>(scheduler, dispatcher);
        Json products = Json::array();
        // The inverters "wr-0" to "wr-3" named in the park equipment are among these ten.
        for (int i = 0; i < 10; ++i) {
            products.push_back(article("mod-" + std::to_string(i), "module"));
            products.push_back(article("wr-" + std::to_string(i), "inverter"));
        }
        controller->setCatalog(Json{{"products", std::move(products)}});
        controller->setProject(parkProject());
        controller->setProjectId("bench-project");
        editor = std::make_unique<DeviceProfilesEditor>(*controller);
        editor->resize(1280, 900);
        // Stops the run if the editor did not take up all 200 strings, since the timing would then
        // stand for a smaller table.
        if (editor->resistanceRowCount() != 200) std::abort();
    }
};

// The project stays the same between passes and nothing here shows the editor or runs the event
// loop, so the time is that of the refresh() call itself, without painting.
void BM_EditorRefresh200StringsFourParkGroups(benchmark::State& state) {
    BenchEditor bench;
    for (auto _ : state) {
        bench.editor->refresh();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EditorRefresh200StringsFourParkGroups)->Unit(benchmark::kMillisecond);

void BM_ImportProfileFile30x30Grid12x200Curve(benchmark::State& state) {
    Json settings = defaultElectricalYieldSettings();
    settings["module"] = cellGrid(30, 30);
    settings["inverter"] = curveProfile(12, 200);
    settings["moduleId"] = "mod-1";
    settings["inverterId"] = "wr-1";
    // Written once ahead of the loop, so building the file text is not timed; each pass parses it
    // anew, merges it into the same unchanged defaults and checks the result.
    const std::string text = writeJsonIndented(buildDeviceProfileFile(settings));
    const Json shown = defaultElectricalYieldSettings();
    for (auto _ : state) {
        const Json next = withImportedDeviceProfiles(shown, readDeviceProfileFile(text));
        checkElectricalYieldSettings(next);
        benchmark::DoNotOptimize(next);
    }
}
BENCHMARK(BM_ImportProfileFile30x30Grid12x200Curve)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
