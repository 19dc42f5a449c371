#pragma once
// Ground parks for the park sheet, sheet list and park report tests and
// benchmarks: stations, inverter groups, cables and settings as given, and
// the built model kept beside the project it points at.
#include <memory>
#include <string>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "single_line/diagram_sheet.hpp"

namespace vantero::park_sheet_fixtures {

inline Json cable(const std::string& id, const std::string& name, double voltage) {
    Json record = newCableRecord(id);
    record["name"] = name;
    record["voltage"] = voltage;
    record["length"] = 120.0;
    record["from"] = "Anfang " + id;
    record["to"] = "Ende " + id;
    return record;
}

inline Json station(const std::string& id, const std::string& name) {
    return Json::object({{"id", id},
                         {"name", name},
                         {"model", "Kompaktstation"},
                         {"ratedKva", 630},
                         {"powerFactor", 0.95},
                         {"noLoadKw", 0.8},
                         {"loadLossKw", 6.5},
                         {"source", "Datenblatt " + id},
                         {"mvCableId", "mv-" + id}});
}

inline Json block(const std::string& id, const std::string& stationId) {
    return Json::object(
        {{"id", id}, {"name", "Gruppe " + id}, {"units", 4}, {"model", "SG 110"}, {"unitAcKw", 110.0},
         {"dcLoss", 0.015}, {"source", "Datenblatt WR"}, {"stationId", stationId}, {"acCableId", "ac-" + id},
         {"allocations", Json::array({Json::object({{"surface", 0}, {"strings", 20}, {"modulesPerString", 24}}),
                                      Json::object({{"surface", 1}, {"strings", 3.5}, {"modulesPerString", 2}})})}});
}

// A park with the given stations and blocks, voltage level and single-line
// settings; cables for the collector, every station and every block.
inline Json parkProject(const std::string& voltage, Json stations, Json blocks,
                        const Json& singleLine = Json::object()) {
    Json design = defaultElectricalDesign();
    design["enabled"] = true;
    design["voltageLevel"] = voltage;
    design["singleLine"] = singleLine;
    design["referencePoint"] = "Übergabestation";
    Json cables = Json::array({cable("col", "Sammelkabel", 20000.0)});
    for (const Json& s : stations) cables.push_back(cable("mv-" + s["id"].get<std::string>(), "MS-Kabel", 20000.0));
    for (const Json& b : blocks) cables.push_back(cable("ac-" + b["id"].get<std::string>(), "Gruppenkabel", 800.0));
    design["cables"] = std::move(cables);
    return Json::object(
        {{"system", Json::object({{"installationType", "ground"},
                                  {"surfaces", Json::array({Json::object({{"name", "Feld Nord"}}),
                                                            Json::object({{"name", "Feld Süd"}})})}})},
         {"groundPark", Json::object({{"enabled", true},
                                      {"stations", std::move(stations)},
                                      {"blocks", std::move(blocks)},
                                      {"collectorCableId", "col"}})},
         {"electricalDesign", std::move(design)}});
}

// n stations s1…sn and m blocks b1…bm, block k on station ((k − 1) mod n) + 1.
inline Json mvPark(int stations, int blocks, const Json& singleLine = Json::object()) {
    Json s = Json::array();
    Json b = Json::array();
    // Appended, not concatenated: g++ 12 warns falsely on "s" + to_string.
    const auto numbered = [](const char* prefix, int n) {
        std::string text = prefix;
        text += std::to_string(n);
        return text;
    };
    for (int i = 1; i <= stations; ++i) s.push_back(station(numbered("s", i), numbered("Station ", i)));
    for (int k = 1; k <= blocks; ++k) {
        b.push_back(block(numbered("b", k), stations ? numbered("s", (k - 1) % stations + 1) : std::string()));
    }
    return parkProject("mv", std::move(s), std::move(b), singleLine);
}

// The benchmark park: 4 stations, 4 groups, ring feeder, plant control and
// a market storage, so 8 function lines (2 measurement, 6 control) and 7
// earthing switches.
inline Json fourStationMarketPark() {
    Json project = mvPark(4, 4, Json::object({{"mvFeeder", "ring"}, {"controllerMode", "on"}}));
    project["groundPark"]["contract"] = Json::object({{"kind", "market"}});
    project["groundPark"]["market"] = Json::object(
        {{"storage", Json::object({{"enabled", true}, {"usableKwh", 2000.0}, {"powerKw", 1000.0}})}});
    return project;
}

// The project and the model over it, kept together (the model points at
// the project).
class BuiltPark {
public:
    explicit BuiltPark(Json project)
        : project_(std::make_unique<Json>(std::move(project))), model_(buildSingleLineModel(*project_)) {}
    const Json& project() const { return *project_; }
    SingleLineModel& model() { return model_; }
    ParkDiagramComposer composer() const { return ParkDiagramComposer(model_); }

private:
    std::unique_ptr<Json> project_;
    SingleLineModel model_;
};

}  // namespace vantero::park_sheet_fixtures
