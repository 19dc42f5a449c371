#include "electrician_plan/backup_concept.hpp"

#include "design/electrical_selection.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/inverter_requirements.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The backup inverter number names one unit of the current adopted design.
bool backupInverterAssigned(const Json& project, const Json& backup) {
    const Json& selected = jsonAt(jsonAt(project, "electrical"), "selected");
    // Without an adopted selection the design cannot be current.
    if (!selected.is_object()) return false;
    const double inverter = readNumber(jsonAt(backup, "inverter"));
    if (inverter < 1 || inverter > readNumber(jsonAt(selected, "units"))) return false;
    return isElectricalSelectionCurrent(project);
}

}  // namespace

std::vector<std::string> checkBackupConcept(const Json& project) {
    std::vector<std::string> points;
    if (!isBackupPowerSelected(project)) return points;
    const Json backup = readBackupConcept(project);
    const Json& plan = jsonAt(project, "electricalDesign");
    const bool plannedGeneration = isTrue(jsonAt(jsonAt(jsonAt(plan, "singleLine"), "plannedGeneration"), "enabled"));
    if (plannedGeneration) {
        points.emplace_back(
            "Ersatzstrom: Die geplante SLD-Gerätezuordnung ist keine technische EPS-Freigabe. Versorgungspfad "
            "gesondert bestätigen.");
    }
    if (!(textIs(jsonAt(plan, "metering"), "surplus") && textIs(jsonAt(plan, "voltageLevel"), "lv"))) {
        points.emplace_back(
            "Ersatzstrom: Der automatische Zweig benötigt ein festgelegtes NS-Überschussmesskonzept. Für andere "
            "Anschluss- und Messkonzepte den Versorgungspfad projektspezifisch nachweisen.");
    }
    if (textIs(jsonAt(backup, "topology"), "unknown")) {
        points.emplace_back("Ersatzstrom: Umschaltung und Versorgungspfad anhand des Herstellerkonzepts festlegen.");
    }
    if (!backupInverterAssigned(project, backup)) {
        points.emplace_back(plannedGeneration
                                ? "Ersatzstrom: EPS-Anschluss des geplanten Wechselrichters technisch bestätigen."
                                : "Ersatzstrom: aktuellen Wechselrichter und dessen EPS-Anschluss eindeutig zuordnen.");
    }
    const bool loadLimitAccepted = isTrue(jsonAt(jsonAt(project, "electrical"), "loadLimitAccepted"));
    for (const BackupConceptText& text : kBackupConceptTexts) {
        if (std::string_view(text.key) == "loadLimiting" && !loadLimitAccepted) continue;
        if (isBlankText(valueText(jsonAt(backup, text.key)))) {
            points.push_back(std::string("Ersatzstrom: ") + text.label + " ergänzen.");
        }
    }
    if (isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")) || isTrue(jsonAt(jsonAt(project, "groundPark"), "enabled"))) {
        points.emplace_back(
            "Ersatzstrom: Für GGV und Freiflächen ist ein separates projektspezifisches Versorgungskonzept "
            "erforderlich; der zusätzliche Standardzweig wird nicht automatisch gezeichnet.");
    }
    return points;
}

}  // namespace vantero
