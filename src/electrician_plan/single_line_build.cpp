/*
 * Turns a project document into a single-line model, and a finished model into its exchange JSON.
 * The build first fills the fields that come from the project alone, then runs one of two
 * derivations on the model, and only afterwards appends the backup concept's points and branch.
 * Validation comes last, so it checks the complete set of connections. No error is caught here: a
 * FormatError from a step ends the build and no half-built model is returned.
 */
#include "electrician_plan/single_line_build.hpp"

#include "electrician_plan/backup_concept.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "electrician_plan/park_single_line.hpp"
#include "electrician_plan/rooftop_single_line.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "electrician_plan/single_line_inputs.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "engine/energy/ground_park.hpp"
#include "single_line/model_json.hpp"

namespace vantero {

namespace {

// The published rule texts the derivations follow, title → address.
Json ruleSources() {
    return Json::object({
        {"VDE-AR-N 4105:2026-03 · öffentliches Formular F.1 / F.5 / F.9",
         "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-niederspannung"},
        {"VDE-AR-N 4110:2023-09 · Anwendungsbereich / aktueller Stand",
         "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-mittelspannung"},
        {"BDEW Muster-TAB Mittelspannung 2026 · Stations- und Schutzdarstellung",
         "https://www.bdew.de/energie/technische-anschlussbedingungen/"},
        {"Westnetz · Wärmepumpenkaskade (Beispiel, keine allgemeine Freigabe)",
         "https://www.westnetz.de/de/technische-anschlussbedingungen.html"},
    });
}

}  // namespace

SingleLineModel buildSingleLineModel(const Json& project) {
    SingleLineModel model = newSingleLineModel(project);
    // The settings come before the unit meters, because listUnitMeters looks up each unit's meter
    // record in them.
    model.settings = readSingleLineSettings(project);
    model.unitMeters = listUnitMeters(project, model.settings);
    model.generation = readGenerationRecord(project);
    model.mainMeterMode = resolveMainMeterMode(project);
    model.showGenerationMeter = showsGenerationMeter(project);
    std::vector<std::string> backupPoints = checkBackupConcept(project);
    // One open point is enough to hold the branch back; the points are then listed instead of the
    // drawing. The flag is set before the derivation runs.
    model.drawsBackupBranch = isBackupPowerSelected(project) && backupPoints.empty();
    if (isGroundParkProject(project)) {
        deriveParkSingleLine(model);
    } else {
        deriveRooftopSingleLine(model);
    }
    // The points are moved out, so backupPoints must not be read after this loop. They follow
    // those the derivation has added.
    for (std::string& point : backupPoints) model.openPoints.push_back(std::move(point));
    // Has to follow the derivation: the branch connects to the inverter and, with a transfer
    // switch, to "X-AC", and validation rejects connections to devices that do not exist.
    if (model.drawsBackupBranch) addBackupBranch(model);
    validateSingleLineModel(model);
    return model;
}

Json exportSingleLineModel(const SingleLineModel& model) {
    Json devices = Json::array();
    devices.get_ref<Json::array_t&>().reserve(model.devices.size());
    for (const SingleLineDevice& device : model.devices) devices.push_back(deviceToJson(device));
    Json connections = Json::array();
    connections.get_ref<Json::array_t&>().reserve(model.connections.size());
    for (const SingleLineConnection& connection : model.connections) connections.push_back(connectionToJson(connection));
    Json openPoints = Json::array();
    for (const std::string& point : model.openPoints) openPoints.push_back(point);
    return Json::object({{"schemaVersion", 1},
                         {"sourceDate", model.sourceDate},
                         {"status", "draft"},
                         {"sources", ruleSources()},
                         {"settings", model.settings},
                         {"devices", std::move(devices)},
                         {"connections", std::move(connections)},
                         {"openPoints", std::move(openPoints)}});
}

}  // namespace vantero
