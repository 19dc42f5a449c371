/*
 * Lists the open points of the backup concept as finished sentences and maps such a sentence back
 * to the field that mends it. The sentence itself links the two directions:
 * backupConceptPointTarget compares the whole text with what checkBackupConcept emits. Sentences
 * that have a field therefore come from shared constants or missingTextPoint, while those written
 * in place yield an empty path.
 */
#include "electrician_plan/backup_concept.hpp"

#include "design/electrical_selection.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/inverter_requirements.hpp"

namespace vantero {

namespace {

// A missing or non-boolean value counts as false.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

constexpr const char* kTopologyOpen = "Ersatzstrom: Umschaltung und Versorgungspfad anhand des Herstellerkonzepts festlegen.";
constexpr const char* kPlannedInverterOpen = "Ersatzstrom: Ersatzstrom-Anschluss des geplanten Wechselrichters technisch bestätigen.";
constexpr const char* kInverterOpen = "Ersatzstrom: aktuellen Wechselrichter und dessen Ersatzstrom-Anschluss eindeutig zuordnen.";

// For "source" this gives "Ersatzstrom: Herstellerkonzept / Schaltbild mit Dokumentstand
// ergänzen."
std::string missingTextPoint(const BackupConceptText& text) {
    return std::string("Ersatzstrom: ") + text.label + " ergänzen.";
}

// The backup inverter number names one unit of the current adopted design.
bool backupInverterAssigned(const Json& project, const Json& backup) {
    const Json& selected = jsonAt(jsonAt(project, "electrical"), "selected");
    // Without an adopted selection the design cannot be current.
    if (!selected.is_object()) return false;
    const double inverter = readNumber(jsonAt(backup, "inverter"));
    // Inverters count from 1: with two units, 1 and 2 pass while 0 and 3 fail.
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
    // This point stays as long as planned generation is enabled, so the list cannot become empty
    // in that state.
    if (plannedGeneration) {
        points.emplace_back(
            "Ersatzstrom: Die geplante Gerätezuordnung im Schaltplan ist keine technische Ersatzstrom-Freigabe. Versorgungspfad "
            "gesondert bestätigen.");
    }
    // Both must hold; surplus metering at another voltage level still adds the point.
    if (!(textIs(jsonAt(plan, "metering"), "surplus") && textIs(jsonAt(plan, "voltageLevel"), "lv"))) {
        points.emplace_back(
            "Ersatzstrom: Der automatische Zweig benötigt ein festgelegtes NS-Überschussmesskonzept. Für andere "
            "Anschluss- und Messkonzepte den Versorgungspfad projektspezifisch nachweisen.");
    }
    if (textIs(jsonAt(backup, "topology"), "unknown")) {
        points.emplace_back(kTopologyOpen);
    }
    if (!backupInverterAssigned(project, backup)) {
        // The condition is the same for both sentences, and both lead to the inverter field.
        points.emplace_back(plannedGeneration ? kPlannedInverterOpen : kInverterOpen);
    }
    const bool loadLimitAccepted = isTrue(jsonAt(jsonAt(project, "electrical"), "loadLimitAccepted"));
    for (const BackupConceptText& text : kBackupConceptTexts) {
        // The load-limiting text is required only once the load limit was accepted, so five or six
        // texts are checked. The string_view makes this compare characters and not pointers.
        if (std::string_view(text.key) == "loadLimiting" && !loadLimitAccepted) continue;
        if (isBlankText(valueText(jsonAt(backup, text.key)))) {
            points.push_back(missingTextPoint(text));
        }
    }
    // Added independently of the points above, so filling in the concept texts does not remove it.
    if (isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")) || isTrue(jsonAt(jsonAt(project, "groundPark"), "enabled"))) {
        points.emplace_back(
            "Ersatzstrom: Für GGV und Freiflächen ist ein separates projektspezifisches Versorgungskonzept "
            "erforderlich; der zusätzliche Standardzweig wird nicht automatisch gezeichnet.");
    }
    return points;
}

std::string backupConceptPointTarget(const std::string& point) {
    const std::string prefix = "electricalDesign.backup.";
    if (point == kTopologyOpen) return prefix + "topology";
    if (point == kPlannedInverterOpen || point == kInverterOpen) return prefix + "inverter";
    for (const BackupConceptText& text : kBackupConceptTexts) {
        if (point == missingTextPoint(text)) return prefix + text.key;
    }
    return {};
}

}  // namespace vantero
