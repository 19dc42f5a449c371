// The plan data exports: the Leitplan file of the largest shared-supply
// building within 500 devices (model, open points, checks and the indented
// file), the writer alone on 500 devices, and the material list CSV of the
// largest list the format admits (340 items).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/support/single_line_fixtures.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "exports/csv_output.hpp"
#include "exports/leitplan_file.hpp"
#include "exports/material_list.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;

// A building of the given number of shared-supply units, each with its
// meter record, every tenth with a wallbox.
Json sharedSupplyBuilding(int unitCount) {
    // Meter records are keyed by the same id the unit carries ("w1", "w2" and so on), which is
    // what ties a record to its unit. Both are filled in one loop so that the two sets cannot
    // drift apart.
    Json meters = Json::object();
    Json units = Json::array();
    for (int n = 1; n <= unitCount; ++n) {
        std::string id = "w";
        id += std::to_string(n);
        // Every third unit does not participate: with 200 units that is 66 of them, leaving 134
        // that do. The building therefore holds both kinds as soon as it has three units.
        Json unit = Json::object({{"id", id}, {"name", "Wohnung " + std::to_string(n)}, {"annualKwh", 2400.0},
                                  {"participating", n % 3 != 0}, {"weight", 1}, {"retailPriceCt", 38.0}});
        // Units 10, 20, 30 and so on get the wallbox, so 200 units bring 20 of them and a building
        // below ten units has none.
        if (n % 10 == 0) {
            unit["ev"] = Json::object({{"enabled", true}, {"kmPerYear", 12000}, {"kwhPer100km", 18},
                                       {"homeShare", 0.8}, {"mode", "evening"}});
        }
        units.push_back(std::move(unit));
        meters[id] = Json::object({{"meterId", "1ESY" + std::to_string(n)}, {"protection", "LS B32"},
                                   {"cableId", "NYM-J 5x10"}, {"protectionType", "auto"}});
    }
    Json project = planProject(Json::object({{"unitMeters", meters}, {"naMode", "central"}, {"paveMode", "on"},
                                             {"controllerMode", "on"}, {"drawingNo", "EP-2026-17"}}),
                               Json::object({{"metering", "ggv"}, {"voltageLevel", "lv"}}));
    project["ggv"] = Json::object({{"enabled", true}, {"inputMode", "units"}, {"dataQuality", "estimate"},
                                   {"allocation", "dynamic"}, {"setupCost", 0}, {"localPriceCt", nullptr},
                                   {"meterCostYear", nullptr}, {"units", units},
                                   {"checks", Json::object({{"sameBuilding", true}, {"meters", true},
                                                            {"contracts", false}, {"allocation", false},
                                                            {"residualSupply", false}})}});
    // The units and the battery are in the project before withAdoptedDesign receives it, so the
    // design is adopted for the finished building. Anything added to the project after that call
    // would not have been there when the design was adopted.
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "ac"}, {"usableKwh", 60.0}});
    return withAdoptedDesign(project, 4, Json::array());
}

// The largest building whose model stays within the file's 500 devices.
Json largestAdmittedBuilding() {
    // Tries 200 units first and goes down one at a time, so the first building that fits is the
    // largest in that range. Each try builds a whole project and its model just to count the
    // devices, which is slow but happens before the timed loop starts.
    for (int units = 200; units > 0; --units) {
        Json project = sharedSupplyBuilding(units);
        if (buildSingleLineModel(project).devices.size() <= kLeitplanMaxDevices) return project;
    }
    // Reached only when none of the counts from 200 down to 1 fitted.
    return sharedSupplyBuilding(1);
}

void BM_LeitplanFileSharedSupply(benchmark::State& state) {
    const Json project = largestAdmittedBuilding();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The export takes the project and not a finished model, so deriving the model is timed in
        // every pass together with the writing.
        const std::string file = exportLeitplanFile(project);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    // The model is built once more after the loop, just to count its devices. The count shows how
    // close the building came to the limit.
    state.counters["devices"] = static_cast<double>(buildSingleLineModel(project).devices.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LeitplanFileSharedSupply)->Unit(benchmark::kMillisecond);

// Exactly 500 devices of four ports each in one chain, checked and written
// (no derivation): the writer's share of the time.
void BM_LeitplanFileWriter500Devices(benchmark::State& state) {
    // The model is put together by hand before the loop. That keeps the derivation out of the time
    // and fixes the device count at 500, whatever the building rules produce.
    const Json project = planProject();
    SingleLineModel model = newSingleLineModel(project);
    for (int n = 1; n <= 500; ++n) {
        const std::string id = "F-" + std::to_string(n);
        addSingleLineDevice(model, id, "fuse", "Sicherung " + std::to_string(n), "NH00 gL/gG 63 A", "1",
                            SingleLinePorts{{"in", "ac"}, {"out", "ac"}, {"aux", "aux"}, {"pe", "earth"}},
                            Json::object({{"ratedA", 63}, {"source", "Datenblatt"}}));
        // Joins the previous fuse to this one, so both ends exist when they are connected. The
        // first fuse has no predecessor, which gives 499 connections for 500 devices; the aux and
        // pe ports stay unconnected.
        if (n > 1) connectPorts(model, "F-" + std::to_string(n - 1), "out", id, "in");
    }
    // The writer takes the open points as an argument, so two fixed texts serve here and nothing
    // is worked out from the plan.
    const std::vector<std::string> points{"Zuständiger Netzbetreiber fehlt.", "Eigentumsgrenze ergänzen."};
    for (auto _ : state) {
        const std::string file = writeLeitplanFile(model, points);
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_LeitplanFileWriter500Devices)->Unit(benchmark::kMillisecond);

Json materialList340() {
    Json items = Json::array();
    int manual = 0, openCount = 0;
    for (int n = 1; n <= 340; ++n) {
        // Open quantities fall on multiples of 17, which makes 20 of the 340 items, and manual
        // ones on multiples of 5, which makes 68. Items 85, 170, 255 and 340 are both, so the two
        // properties also occur together.
        const bool open = n % 17 == 0;
        manual += n % 5 == 0;
        openCount += open;
        // The texts hold quotation marks, semicolons, umlauts and, on every fiftieth item, a
        // leading equals sign, so the CSV writer meets characters that can need special treatment.
        // An open item has a null quantity, while item 1 has 1.25 and item 2 has 2.5.
        items.push_back(Json::object({{"positionId", "pos-" + std::to_string(n)},
                                      {"source", n % 5 == 0 ? "manual" : "planning"},
                                      {"productId", "art-" + std::to_string(n)},
                                      {"category", "mounting"},
                                      {"categoryLabel", "Montagesystem"},
                                      {"manufacturer", n % 50 == 0 ? "=Formel" : "Sonnwerk \"Pro\""},
                                      {"articleNumber", "SW-" + std::to_string(1000 + n)},
                                      {"name", "Dachhaken Edelstahl Typ " + std::to_string(n)},
                                      {"quantity", open ? Json() : Json(n * 1.25)},
                                      {"quantityStatus", open ? "open" : "defined"},
                                      {"unit", n % 3 == 0 ? "m" : "Stück"},
                                      {"notes", "Vor Ort prüfen; Länge aufmessen"}}));
    }
    // The summary has to agree with the items: the manual and open counts come from the loop, and
    // the automatic count is the rest, 340 - 68 = 272. The 340 is written out here as well, so it
    // must change together with the loop bound.
    Json list = Json::object(
        {{"format", "vantero.material-list"},
         {"formatVersion", 1},
         {"project", Json::object({{"id", "p-17"},
                                   {"number", "2026-041"},
                                   {"title", "PV Mehrfamilienhaus"},
                                   {"customer", Json::object({{"name", "WEG Lindenweg"},
                                                              {"street", "Lindenweg 3"},
                                                              {"city", "Bonn"}})},
                                   {"variant", Json::object({{"id", "p-17"}, {"groupId", "p-17"},
                                                             {"name", "Ausgangsplanung"}})}})},
         {"items", std::move(items)},
         {"generatedAt", "2026-03-02T08:30:00.123Z"},
         {"fingerprint", ""},
         {"summary", Json::object({{"positions", 340},
                                   {"automaticPositions", 340 - manual},
                                   {"manualPositions", manual},
                                   {"openQuantities", openCount}})},
         {"notice", "Technische Übergabe-Stückliste ohne Preise und Angebotslogik."}});
    // Computed last, from the finished list. Change items or head data above this line, not below
    // it, or the fingerprint will belong to an earlier state of the list.
    list["fingerprint"] = computeMaterialListFingerprint(list);
    return list;
}

void BM_MaterialListCsv340Items(benchmark::State& state) {
    const Json list = materialList340();
    // The list is checked once, outside the loop, so the figure is for writing the CSV alone.
    validateMaterialList(list);
    for (auto _ : state) {
        const std::string csv = writeMaterialListCsv(list);
        benchmark::DoNotOptimize(csv.data());
    }
}
BENCHMARK(BM_MaterialListCsv340Items)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
