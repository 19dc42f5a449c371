/*
 * Builds the list of points to settle for the grid connection and marks those whose review still
 * holds. A fixed table decides which points apply, and the notes under "reviews" in the plan
 * supply the ticks. A tick counts only while the note's stamp equals the one computed for the
 * present project, so a change to a covered input reopens reviewed points and leaves the notes
 * themselves alone. Metering conflicts and the cabinet assessment enter as points that cannot be
 * ticked.
 */
#include "electrician_plan/connection_checklist.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/cabinet_assessment.hpp"

namespace vantero {

namespace {

// A missing or non-boolean value counts as false, so absent sections switch nothing on.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Puts spaces between the parts only; an empty list gives an empty text.
std::string joinedBySpace(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

// One surface with bifacial enabled is enough; a project without a surface array has none.
bool anyBifacialSurface(const Json& project) {
    const Json& surfaces = jsonAt(jsonAt(project, "system"), "surfaces");
    if (!surfaces.is_array()) return false;
    for (const Json& surface : surfaces) {
        if (isTrue(jsonAt(jsonAt(surface, "bifacial"), "enabled"))) return true;
    }
    return false;
}

}  // namespace

Json readMeteringAdvisorAnswers(const Json& project) {
    // Each question starts as "unknown", and stored answers replace these entries, so a caller
    // need not handle an unanswered question separately.
    Json answers = Json::object({{"separateConsumer", "unknown"},
                                 {"otherGenerators", "unknown"},
                                 {"gridCharging", "unknown"},
                                 {"storageExport", "unknown"}});
    const Json& stored = jsonAt(jsonAt(project, "electricalDesign"), "meteringAdvisor");
    if (stored.is_object()) {
        assignEntries(answers, stored);
    }
    return answers;
}

std::string computeElectricalReviewStamp(const Json& project) {
    const Json& plan = jsonAt(project, "electricalDesign");
    Json design = plan.is_object() ? plan : Json::object();
    // The notes hold this stamp themselves; left in, saving a note would change the stamp it was
    // saved with.
    design.erase("reviews");
    Json input = Json::object();
    input["design"] = std::move(design);
    // One stamp serves all points, so a change to the battery, for example, reopens every reviewed
    // point. "economics" is not in the list: switching full feed-in keeps the ticks, though it may
    // bring up a metering conflict.
    for (const char* key : {"groundPark", "system", "electrical", "battery", "ggv", "roof", "planner"}) {
        input[key] = jsonAt(project, key);
    }
    return fingerprint(input);
}

// The tests are independent, so several can apply at once. Metering "ggv" with full feed-in and
// without an enabled GGV gives two sentences, and the advisor answer "with_pv" adds a third.
std::vector<std::string> checkMeteringAgainstFeedIn(const Json& project) {
    std::vector<std::string> conflicts;
    const Json& metering = jsonAt(jsonAt(project, "electricalDesign"), "metering");
    const bool fullFeedIn = isTrue(jsonAt(jsonAt(project, "economics"), "fullFeedIn"));
    const bool ggvEnabled = isTrue(jsonAt(jsonAt(project, "ggv"), "enabled"));
    if (textIs(metering, "full") && !fullFeedIn) {
        conflicts.emplace_back("Messkonzept Volleinspeisung passt nicht zur eingestellten Eigenverbrauchsrechnung.");
    }
    if ((textIs(metering, "surplus") || textIs(metering, "cascade") || textIs(metering, "ggv")) && fullFeedIn) {
        conflicts.emplace_back("Messkonzept mit Verbrauchszweig passt nicht zur eingestellten Volleinspeisung.");
    }
    if (textIs(metering, "ggv") && !ggvEnabled) {
        conflicts.emplace_back("GGV-Messkonzept gewählt, aber Gebäudeversorgung noch nicht eingerichtet.");
    }
    // "unknown" passes because no concept has been chosen yet; "surplus" with an enabled GGV is a
    // conflict.
    if (ggvEnabled && !(textIs(metering, "unknown") || textIs(metering, "ggv") || textIs(metering, "custom"))) {
        conflicts.emplace_back("Aktive Gebäudeversorgung benötigt ein GGV- oder individuell abgestimmtes Messkonzept.");
    }
    // Reads the answers with their defaults, so an unanswered question does not conflict.
    if (fullFeedIn && textIs(jsonAt(readMeteringAdvisorAnswers(project), "separateConsumer"), "with_pv")) {
        conflicts.emplace_back("PV-Versorgung des getrennt gezählten Verbrauchers widerspricht der Volleinspeisung.");
    }
    return conflicts;
}

Json buildConnectionChecklist(const Json& project) {
    Json items = Json::array();
    // Without an enabled electrical design the result is an empty array, not a list of open
    // points.
    if (!isElectricalDesignEnabled(project)) return items;
    const Json& plan = jsonAt(project, "electricalDesign");
    const std::string stamp = computeElectricalReviewStamp(project);
    const Json& level = jsonAt(plan, "voltageLevel");
    const bool lv = textIs(level, "lv");
    const bool mv = textIs(level, "mv");
    // Computed once, because the table uses it twice: to decide whether the conflict point is
    // listed and for its text.
    const std::vector<std::string> conflicts = checkMeteringAgainstFeedIn(project);

    // The id is both the key of the stored note and the id given out, so renaming one detaches the
    // notes already saved under it.
    struct Item {
        const char* id;
        bool listed;
        std::string text;
    };
    // The order here is the order of the result. Six points are listed in any case; an unknown
    // level adds one, "lv" two and "mv" four, making 7, 8 or 10 before the points that depend on
    // storage, GGV, bifacial surfaces, conflicts or the cabinet. The whole table is evaluated
    // first, and the loop below drops the entries that do not apply.
    const Item table[] = {
        {"connection", true,
         "Netzanschlusspunkt und verfügbare Bezugs-/Einspeiseleistung vom Netzbetreiber bestätigen lassen."},
        {"tab", true, "Gültige TAB und Ergänzungen des zuständigen Netzbetreibers mit Ausgabe/Datum zuordnen."},
        {"level", textIs(level, "unknown"),
         "Nieder- oder Mittelspannungsanschluss mit dem Netzbetreiber festlegen; kWp allein entscheidet die "
         "Anschlussebene nicht."},
        {"lv", lv, "Anwendbarkeit von VDE-AR-N 4100 und 4105 sowie Erzeugungsnachweisen projektspezifisch klären."},
        {"cabinet", lv,
         "Zählerplatz, Dauerstrombelastung, Hauptverteilung, Trennstellen und Platz für Mess-/Steuertechnik "
         "auslegen."},
        {"mv", mv, "TAR Mittelspannung, TAB, Nachweisverfahren und Anschlussvereinbarung projektspezifisch festlegen."},
        {"station", mv,
         "Übergabestation, MS-Schaltanlage, Transformator, NS-Hauptverteilung, Verriegelungen und Hilfsenergie "
         "planen."},
        {"relay", mv,
         "Schutzkonzept, Selektivität, Erdung, Kurzschlussdaten und Schutzprüfung mit dem Netzbetreiber abstimmen."},
        {"control", mv,
         "Anlagenregelung, Fernwirktechnik, Wirk-/Blindleistung und erforderliche Zertifikate festlegen."},
        {"metering", true,
         "Messkonzept-ID, Zählrichtung, Direkt-/Wandlermessung, Messstellenbetreiber und Freigabe dokumentieren."},
        {"cabinetAssessment", !isCabinetAssessmentCurrent(project),
         "Bestand des Zählerschranks beurteilen: Weiterverwendung, Ertüchtigung oder Austausch mit Befund, "
         "Maßnahmen und aktuellem Prüfvermerk begründen."},
        {"storage", isTrue(jsonAt(jsonAt(project, "battery"), "enabled")),
         "AC-/DC-Speicher, Netzladung, Einspeisung und Messabgrenzung im Messkonzept berücksichtigen."},
        {"meteringConflict", !conflicts.empty(), joinedBySpace(conflicts)},
        {"bifacialCurrent", anyBifacialSurface(project),
         "Erhöhte Modulströme durch Rückseitenbestrahlung mit Datenblatt und Auslegungsfall prüfen; Stromfaktor, "
         "DC-Leitungen und Wechselrichtergrenzen entsprechend bemessen."},
        {"ggv", isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")) || textIs(jsonAt(plan, "metering"), "ggv"),
         "Teilnehmermessung, Viertelstundenwerte und Energiezuordnung mit Messstellenbetreiber abstimmen."},
        {"protection", true,
         "Überstrom-, Fehlerstrom-, Netz-/Anlagen- und Überspannungsschutz sowie Erdung/Blitzschutz festlegen."},
        {"cables", true,
         "Leitungstyp, Verlegeart, Häufung, Temperatur, Strombelastbarkeit, Spannungsfall und Kurzschlussfestigkeit "
         "prüfen."},
        {"commissioning", true,
         "Einlinienschema, Datenblätter/Nachweise, Prüfprotokolle und Inbetriebnahmeunterlagen zusammenstellen."},
    };
    const Json& reviews = jsonAt(plan, "reviews");
    for (const Item& item : table) {
        if (!item.listed) continue;
        const Json& note = jsonAt(reviews, item.id);
        const std::string_view id = item.id;
        // These two clear only when their condition goes away.
        const bool reviewable = id != "meteringConflict" && id != "cabinetAssessment";
        // A tick needs a matching stamp and a named source: a note with the right stamp but only
        // spaces as its source stays open.
        const bool checked = reviewable && textIs(jsonAt(note, "stamp"), stamp) && !isBlankText(valueText(jsonAt(note, "source")));
        // The note goes out as stored even when the point is open, so a caller can still show the
        // source of an outdated review.
        items.push_back(Json::object({{"id", item.id}, {"text", item.text}, {"checked", checked}, {"review", note}}));
    }
    return items;
}

}  // namespace vantero
