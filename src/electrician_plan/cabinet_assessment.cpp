/*
 * Reads the cabinet assessment, lists what it lacks and ties it to the planning state through a
 * fingerprint. The stamp, the currency test and the status line all start from
 * readCabinetAssessment, so they see the same defaults. A record is current only when it is
 * complete and its stored stamp equals a newly computed one; a change to a covered input thus
 * outdates it without anything being written.
 */
#include "electrician_plan/cabinet_assessment.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

bool blank(const Json& value) { return isBlankText(valueText(value)); }

}  // namespace

Json readCabinetAssessment(const Json& project) {
    Json record = defaultAssessmentRecord();
    const Json& stored = jsonAt(jsonAt(project, "electricalDesign"), "cabinetAssessment");
    // A stored value that is no object is ignored and the defaults stand alone.
    if (stored.is_object()) {
        assignEntries(record, stored);
    }
    return record;
}

std::vector<std::string> checkCabinetAssessment(const Json& record) {
    std::vector<std::string> missing;
    const Json& status = jsonAt(record, "status");
    const bool retrofit = textIs(status, "retrofit");
    const bool replace = textIs(status, "replace");
    if (textIs(status, "unknown")) missing.emplace_back("Bewertung auswählen.");
    if (blank(jsonAt(record, "findings"))) missing.emplace_back("Konkreten Befund eintragen.");
    // Both results need reasons and measures, and replacing also needs its own justification. With
    // all other fields empty, "retrofit" yields six sentences and "replace" seven.
    if (retrofit || replace) {
        const Json& reasons = jsonAt(record, "reasons");
        if (!reasons.is_array() || reasons.empty()) missing.emplace_back("Mindestens einen Grund auswählen.");
        if (blank(jsonAt(record, "measures"))) missing.emplace_back("Erforderliche Maßnahmen beschreiben.");
    }
    if (replace && blank(jsonAt(record, "replacementReason"))) {
        missing.emplace_back("Begründen, warum eine Ertüchtigung nicht ausreicht.");
    }
    if (blank(jsonAt(record, "source"))) missing.emplace_back("Prüfprotokoll / TAB-Nachweis angeben.");
    if (blank(jsonAt(record, "reviewer"))) missing.emplace_back("Prüfende Fachkraft angeben.");
    const Json& date = jsonAt(record, "date");
    // The string test must come first, since get_ref throws on other types. The record holds an
    // ISO date, while the sentence names the German form.
    if (!date.is_string() || !isIsoDate(trimWhitespace(date.get_ref<const std::string&>()))) {
        missing.emplace_back("Prüfdatum als TT.MM.JJJJ angeben.");
    }
    return missing;
}

std::string computeCabinetAssessmentStamp(const Json& project) {
    Json assessment = readCabinetAssessment(project);
    // With the stamp left in, storing it would change the very value it is compared with.
    assessment.erase("stamp");
    Json input = Json::object();
    input["assessment"] = std::move(assessment);
    const Json& plan = jsonAt(project, "electricalDesign");
    // These keys decide which plan changes outdate an assessment; "reviews" is not among them, so
    // ticking checklist points leaves it current. Adding a key changes the input and outdates
    // stamps already stored.
    for (const char* key : {"voltageLevel", "gridOperator", "tabSource", "tabDate", "connectionKw", "exportKw",
                            "networkSystem", "metering", "meteringReference", "cabinet", "protection",
                            "transformer"}) {
        input[key] = jsonAt(plan, key);
    }
    for (const char* key : {"system", "electrical", "battery", "consumption", "ggv"}) input[key] = jsonAt(project, key);
    return fingerprint(input);
}

Json assessmentForOtherStamps(const Json& assessment) {
    Json copy = assessment;
    // The contains test keeps an assessment without a stamp from gaining one.
    if (copy.is_object() && copy.contains("stamp")) copy["stamp"] = "";
    return copy;
}

bool isCabinetAssessmentCurrent(const Json& project) {
    const Json record = readCabinetAssessment(project);
    // An incomplete record is not current even if its stamp matches.
    if (!checkCabinetAssessment(record).empty()) return false;
    const Json& stamp = jsonAt(record, "stamp");
    return stamp.is_string() && stamp.get_ref<const std::string&>() == computeCabinetAssessmentStamp(project);
}

std::string describeCabinetAssessmentStatus(const Json& project) {
    if (isCabinetAssessmentCurrent(project)) return "Bewertung für diesen Planungsstand dokumentiert";
    const Json record = readCabinetAssessment(project);
    const Json& stamp = jsonAt(record, "stamp");
    // Reached with a stamp that no longer matches, but also with a stamped record that has since
    // lost a required entry.
    if (stamp.is_string() && !stamp.get_ref<const std::string&>().empty())
        return "Planung geändert · Bewertung erneut prüfen";
    return "Vorläufige Einschätzung · fachliche Prüfung offen";
}

}  // namespace vantero
