/*
 * Supplies the defaults and German labels for the supply a customer wants during a grid failure.
 * Reading starts from a full default record and lays the stored section over it, so a project that
 * stores only some keys still yields a usable record. One table of load fields gives both the
 * labels and the record keys, which keeps the two in step.
 */
#include "design/backup_power_requirements.hpp"

#include <string_view>

#include "document/schema_version.hpp"

namespace vantero {

namespace {

constexpr BackupLabel kModeLabels[] = {
    {"none", "Kein Not- oder Ersatzstrom"},
    {"emergency", "Notstrom für ausgewählte Verbraucher"},
    {"backup", "Ersatzstrom für Haus / Anlage"},
};

constexpr BackupLabel kLoadFieldLabels[] = {
    {"loadKw", "Gleichzeitige Dauerlast (kW)"},
    {"loadKva", "Scheinleistung der Dauerlast (kVA, optional)"},
    {"phaseKva", "Größte Dauerlast auf einer Phase (kVA, optional)"},
    {"peakKva", "Gesamte Anlaufspitze (kVA, optional)"},
    {"peakSeconds", "Dauer der Anlaufspitze (Sekunden)"},
    {"peakPhaseKva", "Größte Anlaufspitze auf einer Phase (kVA, optional)"},
};

}  // namespace

std::span<const BackupLabel> backupModeLabels() { return kModeLabels; }

const char* backupModeLabel(const Json& project, const BackupLabel& mode) {
    if (isGroundProject(project) && std::string_view(mode.key) == "backup") return "Ersatzstrom für die Anlage";
    return mode.label;
}

std::span<const BackupLabel> backupLoadFieldLabels() { return kLoadFieldLabels; }

Json defaultBackupPowerRequirements() {
    Json record = Json::object({{"version", 1}, {"manufacturer", std::string()}, {"mode", "none"}, {"phases", 3}});
    // Null keeps a load figure that was not given apart from an entered 0.
    for (const BackupLabel& field : kLoadFieldLabels) record[field.key] = nullptr;
    return record;
}

Json readBackupPowerRequirements(const Json& project) {
    Json record = defaultBackupPowerRequirements();
    const Json& stored = jsonAt(project, "inverterRequirements");
    if (stored.is_object()) {
        assignEntries(record, stored);
    }
    return record;
}

}  // namespace vantero
