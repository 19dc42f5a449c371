/*
 * Turns the backup wish and the planned inverter's data into report sentences. The wish line comes
 * first. The text then either stops early with an open point, when no inverter is known, it cannot
 * serve the wish or several units are planned, or goes on to the limits and warnings of the
 * assessment. A refusal by assessBackupPower arrives as a FormatError and becomes a sentence here.
 */
#include "design/backup_statements.hpp"

#include "design/backup_assessment.hpp"
#include "design/backup_power_requirements.hpp"
#include "design/electrical_selection.hpp"
#include "document/trim_text.hpp"
#include "results/inverter_preference.hpp"

namespace vantero {

namespace {

// The adopted design's inverter, else the inverter the planning proposal
// names among the catalog draft's items; null for none.
const Json& plannedInverter(const Json& project) {
    const Json& adopted = jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "inverter");
    if (adopted.is_object()) return adopted;
    const Json& plannedId = jsonAt(jsonAt(project, "planningProposal"), "inverterId");
    const Json& items = jsonAt(jsonAt(project, "catalogDraft"), "items");
    if (items.is_array()) {
        for (const Json& item : items) {
            if (isPlannedInverterArticle(item, plannedId)) return item;
        }
    }
    // The function returns a reference, so the null result needs an object that outlives the call.
    static const Json none;
    return none;
}

}  // namespace

std::vector<std::string> describeBackupPower(const Json& project) {
    if (textIs(jsonAt(readBackupPowerRequirements(project), "mode"), "none")) return {};
    std::vector<std::string> lines{describeInverterPreference(project)};
    const Json& inverter = plannedInverter(project);
    if (inverter.is_null()) {
        lines.emplace_back(
            "Die verfügbare Not-/Ersatzstromleistung ist noch nicht bestätigt. Bei Netzausfall dürfen nur "
            "Verbraucher innerhalb der später festgelegten Leistungsgrenze betrieben werden.");
        return lines;
    }
    const Json& selected = jsonAt(jsonAt(project, "electrical"), "selected");
    const bool current = isElectricalSelectionCurrent(project);
    Json assessment;
    try {
        const Json& stored = jsonAt(selected, "backupAssessment");
        // The stored assessment counts only while the adopted selection is current; otherwise, or
        // when none is stored, it is worked out anew, which may throw the FormatError caught
        // below.
        assessment = current && stored.is_object() ? stored : assessBackupPower(project, inverter);
    } catch (const FormatError& error) {
        lines.push_back(std::string(error.what()) +
                        " Die Versorgung der gesamten angegebenen Last ist damit nicht bestätigt. Leistungsgrenze und "
                        "nötige Lastdrosselung vor Ausführung festlegen.");
        return lines;
    }
    // The assessment covers a single device, so with 2 or more units its limits and warnings are
    // left out. A refusal above still comes first.
    if (readNumber(jsonAt(selected, "units")) > 1) {
        lines.emplace_back(
            "Mehrere Wechselrichter: Inselbetriebsleistungen dürfen ohne ausdrückliche Systemfreigabe nicht addiert "
            "werden. Verfügbare Gesamtleistung und nötige Lastbegrenzung sind offen.");
        return lines;
    }
    if (!current) {
        lines.push_back("Vorläufige Prüfung für " + valueText(jsonAt(inverter, "name")) +
                        ": Geräte- und Stringfreigabe noch offen.");
    }
    for (const char* key : {"limits", "warnings"}) {
        const Json& list = jsonAt(assessment, key);
        if (!list.is_array()) continue;
        for (const Json& line : list) lines.push_back(valueText(line));
    }
    return lines;
}

}  // namespace vantero
