// The single-line model, which the plan workspace rebuilds on every
// keystroke: built (derivation and validation) and exported as JSON text.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/park_sheet_fixtures.hpp"
#include "../tests/support/single_line_fixtures.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "single_line/diagram_sheet.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;

// A building with the most units the shared-supply section admits (200),
// entered one by one, each with its meter record, every tenth with a wallbox.
Json sharedSupplyBuilding() {
    // Both containers are filled in the same loop and tied by the unit id: unit 7 is stored in the
    // array with id "w7", and its meter record sits in the object under the key "w7". The two must
    // keep using the same id, or a unit would no longer have a record under its own key.
    Json meters = Json::object();
    Json units = Json::array();
    for (int n = 1; n <= 200; ++n) {
        std::string id = "w";
        id += std::to_string(n);
        // The remainder by 3 leaves out units 3, 6 and so on up to 198, so 66 units do not
        // participate and 134 do. The fixture therefore holds both cases in one building.
        Json unit = Json::object({{"id", id}, {"name", "Wohnung " + std::to_string(n)}, {"annualKwh", 2400.0},
                                  {"participating", n % 3 != 0}, {"weight", 1}, {"retailPriceCt", 38.0}});
        // This must run before the unit is moved into the array below. It adds the wallbox to
        // units 10, 20 up to 200, 20 in all; the others have no "ev" key.
        if (n % 10 == 0) {
            unit["ev"] = Json::object({{"enabled", true}, {"kmPerYear", 12000}, {"kwhPer100km", 18},
                                       {"homeShare", 0.8}, {"mode", "evening"}});
        }
        units.push_back(std::move(unit));
        meters[id] = Json::object({{"meterId", "1ESY" + std::to_string(n)}, {"protection", "LS B32"},
                                   {"cableId", "NYM-J 5x10"}, {"protectionType", "auto"}});
    }
    Json project = planProject(Json::object({{"unitMeters", meters}, {"naMode", "central"}, {"paveMode", "on"},
                                             {"controllerMode", "on"}}),
                               Json::object({{"metering", "ggv"}, {"voltageLevel", "lv"}}));
    project["ggv"] = Json::object({{"enabled", true}, {"inputMode", "units"}, {"dataQuality", "estimate"},
                                   {"allocation", "dynamic"}, {"setupCost", 0}, {"localPriceCt", nullptr},
                                   {"meterCostYear", nullptr}, {"units", units},
                                   {"checks", Json::object({{"sameBuilding", true}, {"meters", true},
                                                            {"contracts", false}, {"allocation", false},
                                                            {"residualSupply", false}})}});
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "ac"}, {"usableKwh", 60.0}});
    return withAdoptedDesign(project, 4, Json::array());
}

// A medium-voltage park of four stations and four inverter groups with relay
// protection, ring feeder, market storage, decoupling, control and P_AV,E.
Json fourStationPark() {
    // One pass of the loop fills all four containers for the same index, joined only by id
    // strings. For j = 2 that is station "s2", group "b2" pointing at "s2", cables "mv2" and
    // "ac2", and the equipment entry under "s2". Renaming an id in one place breaks the link to
    // the others.
    Json stations = Json::array();
    Json blocks = Json::array();
    Json cables = Json::array();
    Json equipment = Json::object();
    for (int j = 1; j <= 4; ++j) {
        const std::string n = std::to_string(j);
        stations.push_back(Json::object({{"id", "s" + n}, {"name", "Station " + n}, {"model", "KS 1000"},
                                         {"ratedKva", 1000}, {"mvCableId", "mv" + n}}));
        // The surface index counts from 0 while the ids count from 1, so group "b1" lies on
        // surface 0 and "b4" on surface 3. Each group has 100 strings of 28 modules, 2,800 modules
        // in total.
        blocks.push_back(Json::object(
            {{"id", "b" + n}, {"name", "Gruppe " + n}, {"units", 8}, {"model", "SG 250"}, {"unitAcKw", 250.0},
             {"stationId", "s" + n}, {"acCableId", "ac" + n},
             {"allocations", Json::array({Json::object({{"surface", j - 1}, {"strings", 100}, {"modulesPerString", 28}})})}}));
        for (const std::string& id : {"mv" + n, "ac" + n}) {
            cables.push_back(Json::object({{"id", id}, {"name", "Leitung " + id}, {"voltage", 20000.0},
                                           {"material", "al"}, {"section", 240.0}, {"length", 500.0}}));
        }
        // Odd stations (1 and 3) are set to relay and even ones (2 and 4) to fuse, so the park
        // covers both protection modes. The entry is keyed by station id.
        equipment["s" + n] = Json::object({{"protectionMode", j % 2 ? "relay" : "fuse"}, {"ratio", "20/0,8 kV"},
                                           {"relay", "REJ603"}});
    }
    Json project = planProject(Json::object({{"mvProtectionMode", "relay"}, {"mvFeeder", "ring"},
                                             {"meterLocation", "mv"}, {"decouplingMode", "lv"},
                                             {"controllerMode", "on"}, {"paveMode", "on"},
                                             {"stationEquipment", equipment}}),
                               Json::object({{"voltageLevel", "mv"}, {"metering", "full"}, {"cables", cables}}));
    project["system"]["installationType"] = "ground";
    project["groundPark"] = Json::object({{"enabled", true}, {"collectorCableId", "col"}, {"stations", stations},
                                          {"blocks", blocks}, {"contract", Json::object({{"kind", "market"}})},
                                          {"market", Json::object({{"storage", Json::object({{"enabled", true},
                                                                                             {"usableKwh", 2000.0},
                                                                                             {"powerKw", 1000.0}})}})}});
    return project;
}

// The caller builds the project once and passes it in, so the timing covers only building the
// model, exporting it and writing the text, not assembling the input.
void buildAndExport(benchmark::State& state, const Json& project) {
    // Declared outside the loop because the model is destroyed at the end of each pass, while the
    // counter is written after the last one.
    std::size_t devices = 0;
    for (auto _ : state) {
        const SingleLineModel model = buildSingleLineModel(project);
        devices = model.devices.size();
        benchmark::DoNotOptimize(writeJson(exportSingleLineModel(model)));
    }
    state.counters["devices"] = static_cast<double>(devices);
}

void BM_SingleLineSharedSupply200Units(benchmark::State& state) { buildAndExport(state, sharedSupplyBuilding()); }
BENCHMARK(BM_SingleLineSharedSupply200Units)->Unit(benchmark::kMillisecond);

void BM_SingleLineFourStationPark(benchmark::State& state) { buildAndExport(state, fourStationPark()); }
BENCHMARK(BM_SingleLineFourStationPark)->Unit(benchmark::kMillisecond);

// A model of 300 devices of every drawn kind, chained by 400 connections:
// each device feeds the next, every third also the one after it.
SingleLineModel sheetModel(const Json& project) {
    // With 300 devices and 12 kinds, the index wraps around and gives 25 devices of each kind;
    // device 14, for example, gets 14 % 12 = 2, a meter.
    static const char* kinds[] = {"fuse", "breaker", "meter", "converter", "pv", "battery",
                                  "transformer", "ct", "relay", "switch", "cable", "bus"};
    SingleLineModel model = newSingleLineModel(project);
    for (int n = 0; n < 300; ++n) {
        const std::string kind = kinds[n % std::size(kinds)];
        Json data = Json::object();
        if (kind == "meter") data["bidirectional"] = n % 2 == 0;
        // The description is empty for every fourth device (75 of 300), and every seventh,
        // starting with 0, is "unresolved" (43 of 300). The data object is created anew in each
        // pass, so moving it away here is harmless.
        addSingleLineDevice(model, "D-" + std::to_string(n), kind, "Betriebsmittel " + std::to_string(n),
                            n % 4 ? "Angabe zum Gerät mit etwas längerem Text" : "", "T1", std::nullopt, std::move(data),
                            n % 7 ? "planned" : "unresolved");
    }
    // The chain gives 299 connections and the skips another 100 (n = 0, 3 up to 297), 399
    // together, which stays below the limit of 400.
    int connections = 0;
    for (int n = 0; n + 1 < 300 && connections < 400; ++n) {
        connectPorts(model, "D-" + std::to_string(n), "out", "D-" + std::to_string(n + 1), "in");
        ++connections;
        if (n % 3 == 0 && n + 2 < 300 && connections < 400) {
            // The skip leaves the same "out" port as the chain link, so device 2 is fed by both
            // device 1 and device 0.
            connectPorts(model, "D-" + std::to_string(n), "out", "D-" + std::to_string(n + 2), "in", "ac");
            ++connections;
        }
    }
    return model;
}

void BM_SheetCanvas300Devices400Connections(benchmark::State& state) {
    const Json project = planProject();
    const SingleLineModel model = sheetModel(project);
    std::vector<std::string> ids;
    for (const SingleLineDevice& d : model.devices) ids.push_back(d.id);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new canvas in each pass keeps earlier drawings from piling up, and its construction is
        // part of the measured time.
        DiagramSheetCanvas canvas(model, "T1", 4000, 3000, 12);
        for (std::size_t n = 0; n < ids.size(); ++n) {
            // The grid has 20 columns and 15 rows. Device 37 lands in column 17, row 1, at x =
            // 3120, y = 270; the last one, 299, at x = 3480, y = 2740, still inside the 4000 by
            // 3000 sheet. The row relies on n / 20 being an integer division before the cast.
            canvas.placeDevice(ids[n], 60.0 + 180.0 * static_cast<double>(n % 20), 80.0 + 190.0 * static_cast<double>(n / 20));
        }
        // Runs as a second loop because each connection names devices further along the list,
        // which would not be placed yet if both loops were merged. It repeats the pattern of
        // sheetModel, so a change there has to be made here too.
        for (std::size_t n = 0; n + 1 < ids.size(); ++n) {
            canvas.drawConnection(ids[n], ids[n + 1], {{60.0 + 180.0 * static_cast<double>(n % 20) + 90, 40}});
            if (n % 3 == 0 && n + 2 < ids.size()) canvas.drawConnection(ids[n], ids[n + 2]);
        }
        canvas.addSheetNote("Alle Betriebsmittel der Anlage.");
        const DiagramSheet sheet = canvas.finishSheet("Gesamt");
        // Assigned rather than added, so the counter reports the size of one sheet, whatever the
        // number of passes.
        bytes = sheet.svg().size();
        benchmark::DoNotOptimize(sheet.svg().data());
    }
    state.counters["svgBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SheetCanvas300Devices400Connections)->Unit(benchmark::kMillisecond);

void BM_TextBlock2000Characters(benchmark::State& state) {
    std::string text;
    while (text.size() < 2000) text += "Zählerplatz nach TAB mit Trennvorrichtung ";
    // The loop above stops only once 2000 is reached or passed, so the surplus is cut here. The
    // length counts bytes, and the umlaut takes two in UTF-8.
    text.resize(2000);
    // The view points into the string's buffer, so it is taken after the resize, and the string
    // must stay unchanged while the loop runs.
    const std::string_view paragraph = text;
    for (auto _ : state) {
        SvgSheetWriter writer(1000.0, 460.0);
        writer.writeTextBlock(30, 100.0, {paragraph}, 940, 3, 10.0);
        benchmark::DoNotOptimize(writer.text().data());
    }
}
BENCHMARK(BM_TextBlock2000Characters)->Unit(benchmark::kMicrosecond);

// Every sheet of a park with 4 stations, 4 groups and 8 function lines,
// through the sheet list, which builds the model afresh each time.
void BM_ParkSheetsFourStations(benchmark::State& state) {
    const Json project = park_sheet_fixtures::fourStationMarketPark();
    std::size_t sheets = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<DiagramSheet> list = buildSingleLineSheets(project);
        sheets = list.size();
        // Reset in each pass because the sizes are summed below; otherwise the counter would grow
        // with the number of passes instead of giving the total of one sheet list.
        bytes = 0;
        for (const DiagramSheet& s : list) bytes += s.svg().size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["sheets"] = static_cast<double>(sheets);
    state.counters["svgBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ParkSheetsFourStations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
