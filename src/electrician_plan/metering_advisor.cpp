/*
 * Derives a metering concept from the project's settings and the four advisor answers, and
 * supplies the questions behind those answers. The recommendation first reduces the project to a
 * few flags, then lets one chain of conditions pick the concept. Notes on open questions, storage
 * and voltage level follow independently of that choice, and a last step adds the summary and
 * whether the concept may be taken over. The project is only read; taking over a suggestion is a
 * separate write.
 */
#include "electrician_plan/metering_advisor.hpp"

#include "consumption/ggv_section.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

namespace {

// Only a boolean true switches something on; a missing flag, a number or a text counts as off.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The kind is what applyMeteringSuggestion writes into "metering", so it must be one of the
// concepts validateElectricalDesign accepts, or storing it is refused. The other three texts are
// for display.
Json suggestion(const char* kind, const char* title, const std::string& why, const char* meters) {
    return Json::object({{"kind", kind}, {"title", title}, {"why", why}, {"meters", meters}});
}

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid for the
// rest of the program. The option values must match the table in validateMeteringAdvisorRecord.
// The last flag is true for the two storage questions, whose answers recommendMeteringConcept
// reads only when a battery is enabled.
const std::vector<MeteringQuestion>& meteringAdvisorQuestions() {
    static const std::vector<MeteringOption> kYesNo = {{"unknown", "Noch offen"}, {"no", "Nein"}, {"yes", "Ja"}};
    static const std::vector<MeteringQuestion> questions = {
        {"separateConsumer",
         "Wärmepumpe / Wallbox mit eigenem Abrechnungszähler",
         {{"unknown", "Noch offen"},
          {"none", "Kein eigener Abrechnungszähler vorgesehen"},
          {"with_pv", "Eigener Zähler und Versorgung mit PV-Strom gewünscht"},
          {"without_pv", "Eigener Zähler ohne Versorgung mit PV-Strom"}},
         false},
        {"otherGenerators", "Weitere Erzeuger oder Anlagen mit anderer Vergütung", kYesNo, false},
        {"gridCharging", "Speicher darf Strom aus dem öffentlichen Netz laden", kYesNo, true},
        {"storageExport", "Speicher darf in das öffentliche Netz einspeisen", kYesNo, true},
    };
    return questions;
}

// The first matching case decides the concept: shared supply, other generators, full feed-in, a
// separate meter with PV, one without PV, and otherwise surplus feed-in. Moving a case changes the
// result for projects that meet several of them.
Json recommendMeteringConcept(const Json& project) {
    // Unanswered questions arrive as "unknown", so the comparisons below need no case for a
    // missing answer.
    const Json answers = readMeteringAdvisorAnswers(project);
    const Json& separate = jsonAt(answers, "separateConsumer");
    const Json& others = jsonAt(answers, "otherGenerators");
    const Json& ggv = jsonAt(project, "ggv");
    const Json& battery = jsonAt(project, "battery");
    const bool fullFeedIn = isTrue(jsonAt(jsonAt(project, "economics"), "fullFeedIn"));
    const bool sharedSupply = isTrue(jsonAt(ggv, "enabled"));
    const bool storage = isTrue(jsonAt(battery, "enabled"));
    // Read even when no battery is enabled; it has an effect only behind a check of storage.
    const bool dcStorage = textIs(jsonAt(battery, "coupling"), "dc");
    const bool separateWithPv = textIs(separate, "with_pv");
    // A park supplies no heat pump or wallbox of its own: it is not asked about one.
    const bool park = isGroundParkProject(project);

    Json suggestions = Json::array();
    Json notes = Json::array();
    if (sharedSupply) {
        // Hides the bool of the same name within this branch. units is held as a reference and may
        // point into this object, so it has to live until the last use of units.
        Json storage;
        const Json& units = listGgvUnits(ggv, project, storage);
        std::size_t participating = 0;
        // Counts for the sentence below: with five units of which three have participating set to
        // true, it reads "3 von 5".
        for (const Json& unit : units) participating += isTrue(jsonAt(unit, "participating")) ? 1 : 0;
        suggestions.push_back(suggestion(
            "ggv", "GGV mit viertelstündlicher Messung",
            "Gebäudeversorgung ist aktiviert: " + std::to_string(participating) + " von " +
                std::to_string(units.size()) + " erfassten Nutzungseinheiten nehmen teil.",
            "Erzeugung und teilnehmende Verbräuche zeitgleich in Viertelstunden erfassen. Alle Einheiten im Plan "
            "führen; Nichtteilnehmer kennzeichnen. Physische oder virtuelle Summenmessung mit Netz- und "
            "Messstellenbetreiber auswählen."));
        notes.push_back(
            "Ein virtueller Summenzähler ist eine Berechnung aus Messwerten und kein Gerät im Strompfad. Anforderungen "
            "an Nichtteilnehmer und einen Reserve-Zählerplatz folgen dem örtlichen Konzept.");
        // With any other input mode the unit list does not come from individually recorded units,
        // so the user is asked to record them.
        if (!textIs(jsonAt(ggv, "inputMode"), "units")) {
            notes.push_back(
                "Die Nutzungseinheiten stammen noch aus Gebäude-Gesamtzahlen. Mieter, Teilnahme und Messstellen "
                "einzeln aufnehmen.");
        }
        // The shared supply stays the suggestion despite the contradiction; the note explains it
        // and canApply below becomes false.
        if (fullFeedIn) {
            notes.push_back(
                "Widerspruch: GGV benötigt lokale Stromnutzung; in der Wirtschaftlichkeit ist Volleinspeisung "
                "eingestellt. Zuerst diese Projektangaben klären.");
        }
        if (textIs(others, "yes")) {
            notes.push_back(
                "Weitere Erzeuger separat abgrenzen. Die GGV-Zuordnung darf nicht ungeprüft auf deren Energie "
                "ausgedehnt werden.");
        }
        // The chain has already settled on the shared supply, so a separate meter adds a note here
        // instead of a cascade or custom suggestion.
        if (separateWithPv || textIs(separate, "without_pv")) {
            notes.push_back(
                "Gesonderte Verbrauchszähler zusätzlich den betroffenen Nutzungseinheiten und ihrer Teilnahme "
                "zuordnen. Eine einfache Haus-Kaskade bildet diese GGV-Anordnung nicht automatisch ab.");
        }
    } else if (textIs(others, "yes")) {
        // Stands ahead of full feed-in: a project with both gets "custom" and not "full", while
        // its summary still says "Volleinspeisung".
        suggestions.push_back(suggestion(
            "custom", "Individuelles Konzept für mehrere Erzeugungen",
            "Weitere Erzeuger oder unterschiedlich vergütete Anlagen sind angegeben.",
            "Erzeugungsarten, Inbetriebnahmedaten und Vergütungszuordnung getrennt aufnehmen. Gemeinsame oder "
            "getrennte Einspeisung und deren Zähler mit dem Netzbetreiber festlegen."));
    } else if (fullFeedIn) {
        // A park has no household whose purchase keeps a metering path of its own.
        suggestions.push_back(suggestion(
            "full", "Volleinspeisung mit eigenem Einspeisepfad", "Die Wirtschaftlichkeitsrechnung sieht Volleinspeisung vor.",
            park ? "Einspeisung am Netzanschlusspunkt erfassen. Eigenbedarf der Erzeugungsanlage und eine "
                   "gegebenenfalls erforderliche Zweirichtungsmessung klären."
                 : "Einspeisung separat erfassen; Haushaltsbezug bleibt im eigenen Messpfad. Eigenbedarf der "
                   "Erzeugungsanlage und eine gegebenenfalls erforderliche Zweirichtungsmessung klären."));
        // Full feed-in leaves no PV power for the separately metered consumer. The suggestion
        // remains visible, but canApply below becomes false for this pair.
        if (separateWithPv) {
            notes.push_back(
                "PV-Versorgung eines getrennten Verbrauchers widerspricht der gewählten Volleinspeisung. "
                "Eigenverbrauch oder getrennte Anlagenteile klären.");
        }
    } else if (separateWithPv) {
        // Reached only without shared supply, other generators or full feed-in, so PV power is
        // available for own use and the separate meter has to be set against the total.
        suggestions.push_back(suggestion(
            "cascade", "Kaskadenmessung prüfen",
            "Ein eigener Abrechnungszähler soll mit PV-Eigenverbrauch kombiniert werden.",
            "Mindestens zwei aufeinander abgestimmte Messstellen für Gesamtbezug und Verbrauchsabgrenzung vorsehen. "
            "Zählerpositionen, Richtungen und Differenzbildung richten sich nach dem Netzbetreiberkonzept."));
        notes.push_back(
            "Ein separater Tarif benötigt die Zustimmung des Lieferanten und ein passendes Messkonzept. Eine Kaskade "
            "ist eine mögliche Lösung, keine allgemeine Pflicht für Wärmepumpen oder Wallboxen.");
    } else if (textIs(separate, "without_pv")) {
        // Without PV supply the special consumer needs no cascade; it gets a branch of its own,
        // which none of the standard kinds describes, hence "custom".
        suggestions.push_back(suggestion(
            "custom", "Getrennte Messung von Haus/PV und Sonderverbrauch",
            "Der gesondert gezählte Verbraucher soll keinen PV-Strom erhalten.",
            "Haus und PV über ihre gemeinsame Bezug-/Einspeisemessung, den Sonderverbrauch über einen getrennten "
            "Abrechnungszweig erfassen. Die Trennung im konkreten Plan darstellen."));
    } else {
        // The fallback when nothing above applies, which includes a project whose questions are
        // all still open.
        suggestions.push_back(suggestion(
            "surplus", "Überschusseinspeisung mit gemeinsamer Verbrauchsmessung",
            "PV-Eigenverbrauch ist vorgesehen; ein separater Abrechnungszweig ist bisher nicht festgelegt.",
            "Eine Zweirichtungsmessung am gemeinsamen Netzbezug/-export ist der Ausgangspunkt. Ein zusätzlicher "
            "Erzeugungszähler ist vom Abrechnungsfall abhängig."));
        // The only case with two suggestions. Surplus feed-in stays first and the cascade follows
        // as the alternative, because the open answer could still turn out to be "with_pv". With
        // "none" the cascade is left out.
        if (textIs(separate, "unknown")) {
            suggestions.push_back(suggestion(
                "cascade", "Alternative bei getrenntem Tarif: Kaskade prüfen",
                "Falls Wärmepumpe oder Wallbox einen eigenen Abrechnungszähler und trotzdem PV-Strom erhalten sollen.",
                "Zusätzliche, aufeinander abgestimmte Messstellen und die Berechnungsregel des Netzbetreibers "
                "berücksichtigen."));
        }
    }

    // From here on the notes no longer depend on which concept was chosen, so an open question is
    // listed next to a finished suggestion too.
    if (textIs(separate, "unknown") && !park) {
        notes.push_back(
            "Noch klären: Soll ein Verbraucher einen eigenen Abrechnungszähler erhalten und mit PV-Strom versorgt "
            "werden?");
    }
    if (textIs(others, "unknown")) {
        notes.push_back("Noch klären: Gibt es weitere Erzeugungsanlagen, Altanlagen oder unterschiedliche Vergütungen?");
    }

    if (storage) {
        notes.push_back(dcStorage
                               ? "DC-Speicher am Batterieanschluss des Hybridwechselrichters: Dessen AC-Messung erfasst "
                                 "PV und Speicher gemeinsam. Für die Abrechnung ist die Energieabgrenzung gesondert "
                                 "festzulegen."
                               : "AC-Speicher mit eigenem Speicherwechselrichter: Den Abgang auf der richtigen Seite der "
                                 "Abrechnungszähler anschließen und im Schaltplan zeigen.");
        const Json& charging = jsonAt(answers, "gridCharging");
        const Json& exporting = jsonAt(answers, "storageExport");
        // One open answer is enough for this note, so it is tested first: "yes" with "unknown"
        // lands here, "yes" with "yes" in the next case, and "yes" with "no" or twice "no" in the
        // last.
        if (textIs(charging, "unknown") || textIs(exporting, "unknown")) {
            notes.push_back(
                "Netzladung und Rückspeisung des Speichers sind noch nicht vollständig festgelegt. Ohne diese Angaben "
                "bleibt die Speicher-Messabgrenzung offen.");
        } else if (textIs(charging, "yes") && textIs(exporting, "yes")) {
            notes.push_back(
                "Netzladung und Rückspeisung sind vorgesehen: Herkunft und Abrechnung der gespeicherten Energie "
                "nachweisen. Netzbezug darf nicht ungeprüft als PV-Erzeugung abgerechnet werden.");
        } else {
            // At least one direction is excluded here. The plan only records that choice, so the
            // note asks for it to be enforced on the device.
            notes.push_back(
                "Ausgeschlossene Lade- oder Einspeiserichtungen müssen technisch umgesetzt und nachgewiesen werden. "
                "Eine Auswahl in dieser Planung setzt keine Gerätesperre.");
        }
        // Comes on top of the storage notes above, since shared supply and storage can both be
        // active.
        if (sharedSupply) {
            notes.push_back(
                "Bei GGV den Speicherbetrieb in die viertelstündliche Zuordnung einbeziehen; ein gemeinsamer "
                "Hybrid-AC-Zähler liefert allein keine getrennte PV- und Speichermenge.");
        }
    }

    const Json& level = jsonAt(jsonAt(project, "electricalDesign"), "voltageLevel");
    // Only "mv" and "unknown" add a note; low voltage needs none, and a plan without a stored
    // level gets none either.
    if (textIs(level, "mv")) {
        notes.push_back(
            "Mittelspannung: Messort vor/hinter dem Transformator, Strom-/Spannungswandler, Zählrichtung und "
            "Verlustzuordnung mit dem Messstellenbetreiber abstimmen.");
    } else if (textIs(level, "unknown")) {
        notes.push_back(
            "Die Anschlussspannung ist noch offen. Erst mit ihr lassen sich Messort und Anforderungen an die Messung "
            "festlegen.");
    }

    Json result = Json::object();
    result["suggestions"] = std::move(suggestions);
    result["notes"] = std::move(notes);
    // False for the two contradictions noted above: full feed-in with shared supply, and full
    // feed-in with a separate consumer that wants PV power. Full feed-in alone can be applied. It
    // is computed from the flags and not from the notes, so changing a note's text does not affect
    // it.
    result["canApply"] = !(fullFeedIn && (sharedSupply || separateWithPv));
    std::string summary = fullFeedIn ? "Volleinspeisung" : "Eigenverbrauch / Überschuss";
    summary.append(" · ").append(sharedSupply ? "GGV aktiv" : "keine GGV").append(" · ");
    // storage is tested first, so a coupling left over from a disabled battery does not show. Own
    // use without shared supply and with a DC battery gives "Eigenverbrauch / Überschuss · keine
    // GGV · DC-Speicher".
    summary.append(!storage ? "ohne Speicher" : dcStorage ? "DC-Speicher" : "AC-Speicher");
    result["summary"] = std::move(summary);
    // The same three steps for every project, whatever was suggested; the approval with its
    // evidence stays a step for the user.
    result["nextSteps"] = Json::array(
        {"Konzeptfamilie auswählen und beim zuständigen Netzbetreiber die konkrete Zeichnung mit ID und Ausgabestand "
         "bestimmen.",
         "Zählerplätze, Direkt-/Wandlermessung, Messstellenbetreiber und gegebenenfalls Umbau des Zählerschranks "
         "klären.",
         "Messanordnung in den Schaltplan übernehmen und die tatsächliche Freigabe mit Nachweis dokumentieren."});
    return result;
}

}  // namespace vantero
