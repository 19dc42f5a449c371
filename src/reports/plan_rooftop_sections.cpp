// The text sections of a rooftop plant in the full plan: symbol legend,
// equipment and connections, protection concept, metering concept, plan
// data, unit outlets, adopted strings and cable assignment.
#include <map>

#include "design/cable_kind_text.hpp"
#include "design/cable_run.hpp"
#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/joined_parts.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "electrician_plan/metering_advisor.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "electrician_plan/single_line_inputs.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "reports/plan_document.hpp"
#include "single_line/metering_stamp.hpp"
#include "single_line/plan_open_points.hpp"

namespace vantero {

namespace {

using Labels = std::map<std::string, std::string, std::less<>>;

// The places where an ownership or operating boundary can lie. They are kept apart from the mode
// table because both boundary settings share them, while each has its own wording for "unknown".
const Labels& boundaryLabels() {
    static const Labels labels{{"grid", "Am Netzanschluss vor der Eingangsschaltstelle"},
                               {"transfer", "An der Übergabe / vor dem Hauptschutz"},
                               {"lv", "Am NS-Anschluss des Transformators"}};
    return labels;
}

// The printed value label of each plan mode.
std::string modeValueLabel(std::string_view key, const std::string& value) {
    // Built on the first call and then reused. std::less<> lets find take the string_view key
    // without making a string of it. The inner keys are the stored setting values and must match
    // them exactly, or the stored value itself is printed.
    static const std::map<std::string, Labels, std::less<>> table{
        {"ownershipAt", {{"unknown", "Eigentumsgrenze noch offen"}}},
        {"operatingAt", {{"unknown", "Verfügungsgrenze noch offen"}}},
        {"naMode",
         {{"unknown", "NA-Schutz noch festzulegen"},
          {"integrated", "NA-Schutz und Kuppelschalter je Wechselrichter integriert"},
          {"central", "Zentraler NA-Schutz mit zentralen Kuppelschaltern"},
          {"remote", "Integrierter NA-Schutz mit externer Messwerterfassung"}}},
        {"couplingCount", {{"1", "Ein Kuppelschalter"}, {"2", "Zwei Kuppelschalter"}}},
        {"lvMeasurement", {{"direct", "Direkte NS-Messung"}, {"ct", "NS-Wandlermessung"}}},
        {"mvFeeder", {{"radial", "Ein Einspeisefeld"}, {"ring", "Zwei Ringkabelfelder"}}},
        {"mvProtectionMode",
         {{"unknown", "MS-Abgangsschutz noch festzulegen"},
          {"relay", "Leistungsschalter mit Überstromschutz (UMZ)"},
          {"fuse", "Lasttrennschalter mit Sicherungen"}}},
        {"decouplingMode",
         {{"unknown", "Übergeordneter Entkupplungsschutz noch festzulegen"},
          {"mv", "Entkupplungsschutz wirkt auf MS-Leistungsschalter"},
          {"lv", "Entkupplungsschutz wirkt auf zentrale NS-Kuppelschalter"},
          {"none", "Entfällt laut projektspezifischem Anschlusskonzept"}}},
        {"paveMode",
         {{"unknown", "P_AV,E-Überwachung noch festzulegen"},
          {"on", "P_AV,E-Überwachung mit Abschaltung vorsehen"},
          {"off", "Keine P_AV,E-Überwachung vorgesehen"}}},
        {"controllerMode",
         {{"unknown", "EZA-Regelung / Fernwirktechnik noch festzulegen"},
          {"on", "EZA-Regler mit Fernwirkanbindung vorsehen"},
          {"off", "Keine EZA-Regelung / Fernwirktechnik vorgesehen"}}},
        {"flowMode",
         {{"unknown", "Speicher-Energieflussregelung noch festzulegen"},
          {"on", "Energieflusssensor am Netzanschlusspunkt vorsehen"},
          {"off", "Kein gesonderter Energieflusssensor vorgesehen"}}},
        {"batteryInverter", {{"unknown", "DC-Batteriezuordnung offen"}}},
    };
    // Limited to the two boundary settings because the same codes mean something else elsewhere:
    // "lv" is a place here but a kind of decoupling under decouplingMode. "unknown" is not among
    // the shared places, so it falls through to the table below.
    if (key == "ownershipAt" || key == "operatingAt") {
        if (auto it = boundaryLabels().find(value); it != boundaryLabels().end()) return it->second;
    }
    // The size test comes first, so an empty value is not indexed. "3" gives "DC-Batterie an
    // Wechselrichter 3"; "5" or "12" fails the test and, not being in the table either, is printed
    // as stored.
    if (key == "batteryInverter" && value.size() == 1 && value[0] >= '1' && value[0] <= '4')
        return "DC-Batterie an Wechselrichter " + value;
    // Two lookups, first the setting and then its value. A miss in either one leads to the
    // fallback below.
    if (auto modes = table.find(key); modes != table.end())
        if (auto it = modes->second.find(value); it != modes->second.end()) return it->second;
    // A value without a label stays visible in the plan as it was stored, so a new mode shows up
    // even before it has a text here.
    return textOrOpen(Json(value));
}

// The type test guards get_ref, which throws on a value that is not a string. A value without a
// label goes to textOrOpen, so a missing metering choice reads "offen" while a stored "unknown"
// reads "Messkonzept noch offen".
std::string labelOf(const Labels& labels, const Json& value) {
    if (value.is_string())
        if (auto it = labels.find(value.get_ref<const std::string&>()); it != labels.end()) return it->second;
    return textOrOpen(value);
}

// Used by both the metering section and the plan data section, so the chosen concept carries the
// same name in both.
const Labels kMeteringLabels{{"unknown", "Messkonzept noch offen"},   {"surplus", "Überschusseinspeisung"},
                             {"full", "Volleinspeisung"},            {"cascade", "Kaskadenmessung"},
                             {"ggv", "Gemeinschaftliche Gebäudeversorgung"}, {"custom", "Individuelles Messkonzept"}};
const Labels kMeterLocationLabels{{"unknown", "Messort noch offen"},
                                  {"lv", "Messung auf Niederspannungsseite"},
                                  {"mv", "Messung auf Mittelspannungsseite"}};
// "auto" has a text of its own because it is a stored choice that leaves the meter to the metering
// concept; it differs from a missing value, which labelOf passes to textOrOpen.
const Labels kMainMeterLabels{{"auto", "Nach Messkonzept / noch abzustimmen"},
                              {"physical", "Physischer Haupt- / Summenzähler"},
                              {"virtual", "Virtuelle Summenmessung (rechnerisch)"},
                              {"none", "Kein Hauptzähler laut Messkonzept"}};
const Labels kPvMeterLabels{{"auto", "Nach Messkonzept (bei GGV vorsehen)"},
                            {"on", "Separaten Erzeugungszähler vorsehen"},
                            {"off", "Kein separater Erzeugungszähler"}};

// Title and address pairs, printed in this order as source lines at the end of the metering
// section.
const std::vector<std::pair<std::string, std::string>>& meteringSources() {
    static const std::vector<std::pair<std::string, std::string>> sources{
        {"VDE FNN · Anschluss und Betrieb von Speichern",
         "https://www.vde.com/de/fnn/themen/tar/speicher"},
        {"Westnetz · Messkonzepte, auch Speicher und getrennte Verbraucher",
         "https://www.westnetz.de/de/elektroinstallateure.html"},
        {"Westnetz · GGV, Teilnehmermessung und Summenmessung",
         "https://www.westnetz.de/de/gemeinschaftliche-gebaeudeversorgung.html"},
    };
    return sources;
}

std::string valueText(const Json& value) { return storedValueText(value); }

// A figure of its kind, "offen" for no number.
std::string figureOrOpen(const Json& value, Figure kind) {
    // Stricter than formatFigureOrOpen: text is not accepted, so a voltage stored as "640" reads
    // "offen". The unit is not included; the caller adds it, and a gap then prints as "offen V".
    return value.is_number() ? figureText(value, kind) : std::string("offen");
}

// Zero and negative power count as not given, so a stored 0 reads "offen". The unit comes with the
// figure, which keeps "offen" free of a stray kW.
std::string powerText(const Json& value) {
    return readNumber(value) > 0 ? figureWithUnit(value, Figure::PowerKw) : std::string("offen");
}

using Blocks = std::vector<BlockPtr>;

// Takes the source list by value, so a caller's temporary result can be moved in and its block
// pointers moved on instead of copied.
void append(Blocks& to, Blocks from) {
    for (BlockPtr& b : from) to.push_back(std::move(b));
}

// Fixed text: nothing here reads the plan model. When the sheets change a symbol, a designation
// letter or a line style, this legend has to be edited to match.
void addLegend(PdfDocument& document, const PlanDocumentBuild& build) {
    Blocks blocks{
        planTextLine(build,
                     "Symbolgrundlage DIN EN / IEC 60617: Sicherung (S00362), Schaltkontakt / Leistungsschalter "
                     "(S00287), Energiezähler (kWh, S00933), Wechselrichter (S00896), Batterie mit Pluspol (S01342), "
                     "PV-Generator (S00908), Transformator, Leiter und Verbindungspunkt. Betriebsmittelkennzeichen und "
                     "Beschriftungen stehen außerhalb der Symbole. Zusätzliche Pfeile geben die Energierichtungen an. "
                     "Virtuelle Summenwerte und Regelungsfunktionen sind ergänzende Funktionsdarstellungen."),
        planTextLine(build,
                     "F: Sicherung; schmaler Sicherungskörper mit durchgehendem Leiter. Q: Schalt-/Trennstelle oder "
                     "ausdrücklich gewählter Leistungsschalter. Unbekannte Schutzstellen erscheinen als geplante "
                     "Sicherungen; Bemessung und Auswahl bleiben offen. Z: physischer Energiezähler bzw. geplante "
                     "Messstelle, keine erfundene Seriennummer. VZ: virtuelle Summenmessung, kein Gerät im Strompfad. "
                     "T: Transformator. U: Umrichter. G: Erzeuger/Speicher. X: Anschluss/Sammelschiene. UV/EV: "
                     "Fortsetzung zur Unterverteilung oder Wallbox."),
        planTextLine(build,
                     "EG: Eigentumsgrenze; VG: Verfügungsgrenze, nur bei konkret gewähltem Ort eingezeichnet. Kurz "
                     "gestrichelte Leitungen: Messsignale. Lang gestrichelte Leitungen: Auslösung. Punktierte "
                     "Leitungen: Regelung / Steuerung. Strichpunkt: Schutz-Hilfsenergie. TA: Stromwandler, TV: "
                     "Spannungswandler, B: Schutz / Sensor, A: Regelung / Fernwirktechnik. Knotenpunkte kennzeichnen "
                     "leitende Verbindungen. Pfeile kennzeichnen Netz- und Blattfortsetzungen; Doppelpfeile neben "
                     "Zählern kennzeichnen die Messung beider Energierichtungen. Gestrichelte Zählerumrisse sind "
                     "Planungsvormerkungen, keine bestätigte Messanordnung. Bei GGV wird ein Erzeugungszähler Z-PV "
                     "sowie ein Zähler je erfasster Nutzungseinheit vorgesehen. Haupt- / Summenmessung wird separat "
                     "gewählt. Unbestätigte Gebäudeanzahlen bleiben Platzhalter."),
        planTextLine(build,
                     "Symbolgrundlage: IEC 60617, graphische Symbole für Schaltpläne. Die Symbolverwendung ist keine "
                     "Freigabe der gesamten Anlage. Quellen: https://www.dinmedia.de/de/iec-60617-datenbank und "
                     "https://webstore.iec.ch/en/publication/2723",
                     8),
    };
    addPlanSection(document, build.frame, "Schaltzeichen und Planbezeichnungen", blocks);
}

// Lists the devices and then the signal connections of build.model. Both come from that one model,
// so identifiers and sheet references here have to agree with it; this section derives none of its
// own.
void addEquipment(PdfDocument& document, const PlanDocumentBuild& build) {
    Blocks blocks{planTextLine(build,
                               "Ein gemeinsamer Verbindungsstand erzeugt die Planblätter und dieses Verzeichnis. "
                               "Wiederholte Symbole mit Blattverweis sind dasselbe Betriebsmittel. Alle Geräte sind "
                               "Planungsangaben; keine Seriennummer oder Zulassung wird erfunden.")};
    for (const SingleLineDevice& device : build.model.devices) {
        std::string detail = textOrOpen(Json(device.detail));
        // The note is added to the device's own detail, so an unresolved device without a detail
        // reads "offen · Anschluss offen".
        if (device.status == "unresolved") detail += " · Anschluss offen";
        blocks.push_back(
            planTextLine(build, device.id + " · " + device.label + " · Blatt " + device.sheet + "\n" + detail));
    }
    blocks.push_back(planHeadingLine("Mess-, Auslöse- und Steuerverbindungen"));
    // Taken after the heading is in the list, so an equal size after the loop means that no
    // connection was added. Taken before the heading, the comparison could not detect an empty
    // list.
    const std::size_t listed = blocks.size();
    for (const SingleLineConnection& c : build.model.connections) {
        // Excludes the power and earth conductors by name and lists every other type. A new kind
        // of signal connection therefore appears here without a change, while a new kind of power
        // conductor would have to be added to this test.
        if (c.type == "ac" || c.type == "dc" || c.type == "earth") continue;
        blocks.push_back(
            planTextLine(build, c.id + " · " + routeText(c.fromDevice, c.toDevice) + " · " + connectionKindText(c.type)));
    }
    // A heading over nothing would read as a cut-off list (and end a page).
    if (blocks.size() == listed)
        blocks.push_back(planTextLine(build, "Im Plan sind keine Mess-, Auslöse- oder Steuerverbindungen dargestellt."));
    addPlanSection(document, build.frame, "Betriebsmittel und Verbindungen", blocks);
}

// Prints one line per plan mode, in the order singleLinePlanModes gives, followed by the rule
// references and their sources. A mode left undecided still gets its line, so the reader sees what
// remains to be settled.
void addProtectionConcept(PdfDocument& document, const PlanDocumentBuild& build) {
    Blocks blocks;
    for (const SingleLinePlanMode& mode : singleLinePlanModes()) {
        const Json& value = build.model.setting(mode.key);
        // The label table is keyed by text, so a setting stored as another type is turned into
        // text first. A string is taken unchanged, because its exact spelling is the lookup key.
        const std::string text = value.is_string() ? value.get<std::string>() : valueText(value);
        blocks.push_back(planTextLine(build, std::string(mode.label) + ": " + modeValueLabel(mode.key, text)));
    }
    blocks.push_back(planTextLine(build, "Schutzfunktionen und Einstellwerte sind vom Planer anhand der konkreten "
                                         "Anschlussbedingungen und Zertifikate festzulegen. Eine Grenzwertentscheidung "
                                         "allein aus der PV\u2011Nennleistung erfolgt nicht."));
    const Json& design = build.electricalDesign;
    // The TAB parts are joined with " / " here because " · " already separates the TAR entry from
    // the TAB entry on this line. The plan data section gives the TAB a line of its own and uses "
    // · ".
    blocks.push_back(planTextLine(build, "TAR-Einordnung: " + textOrOpen(build.model.setting("ruleReference")) +
                                             " · Örtliche TAB: " + planTabText(design, " / ")));
    blocks.push_back(planTextLine(build, "Recherche " + germanDateText(build.model.sourceDate) +
                                             ". Die öffentlich zugänglichen Quellen tragen die Darstellung und "
                                             "Auswahlhilfe; sie ersetzen weder den vollständigen Normtext noch die "
                                             "projektspezifische Freigabe."));
    for (const auto& source : planRuleSources()) blocks.push_back(planSourceLine(build, source));
    addPlanSection(document, build.frame, "Schutzkonzept und fachliche Grundlagen", blocks);
}

// Shows the advice next to the planner's own choice. The two are independent: the suggestions come
// from recommendMeteringConcept, the chosen concept from the electrical design, and no step here
// makes one follow the other.
void addMeteringConcept(PdfDocument& document, const PlanDocumentBuild& build) {
    // Held in a named value because the suggestions, notes and next steps below are references
    // into it; they would dangle if it were a temporary.
    const Json advice = recommendMeteringConcept(build.project);
    const Json answers = readMeteringAdvisorAnswers(build.project);
    const Json& battery = jsonAt(build.project, "battery");
    // Requires the stored boolean true, so a project without a battery section counts as having no
    // storage.
    const bool batteryOn = jsonAt(battery, "enabled") == Json(true);
    Blocks blocks{
        planTextLine(build, "Projektgrundlage: " + valueText(jsonAt(advice, "summary"))),
        planTextLine(build, "Ausgewählte Konzeptart: " +
                                labelOf(kMeteringLabels, jsonAt(build.electricalDesign, "metering")) +
                                " · Die gewählte Konzeptfamilie verändert die Verdrahtung der unterstützten "
                                "Messzweige. Die konkrete Netzbetreiber-Referenz und Freigabe werden separat "
                                "zugeordnet."),
    };
    for (const MeteringQuestion& question : meteringAdvisorQuestions()) {
        // Questions that concern storage alone are left out without a battery; otherwise they
        // would print as open points the planner has no need to answer.
        if (question.storageOnly && !batteryOn) continue;
        const Json& answer = jsonAt(answers, question.key);
        // Starts with the stored answer and replaces it with the label of the option whose value
        // matches. An answer that matches no option is printed as stored, and an unanswered
        // question reads "offen".
        std::string label = textOrOpen(answer);
        for (const MeteringOption& option : question.options)
            if (answer.is_string() && answer.get_ref<const std::string&>() == option.value) label = option.label;
        blocks.push_back(planTextLine(build, std::string(question.label) + ": " + label));
    }
    const Json& suggestions = jsonAt(advice, "suggestions");
    if (suggestions.is_array()) {
        // Each suggestion takes three blocks: its title as a heading, the reason, and the metering
        // points it needs.
        for (const Json& s : suggestions) {
            blocks.push_back(planHeadingLine(valueText(jsonAt(s, "title"))));
            blocks.push_back(planTextLine(build, valueText(jsonAt(s, "why"))));
            blocks.push_back(planTextLine(build, "Messstellen: " + valueText(jsonAt(s, "meters"))));
        }
    }
    blocks.push_back(planHeadingLine("Für dieses Projekt klären"));
    // Notes come before next steps, as bullets under one common heading. A key that holds no list
    // is skipped.
    for (const char* key : {"notes", "nextSteps"}) {
        const Json& items = jsonAt(advice, key);
        if (items.is_array())
            for (const Json& item : items) blocks.push_back(planBulletLine(build, valueText(item)));
    }
    // The research date is part of the fixed text and belongs to the addresses in meteringSources,
    // so both should be updated together. The protection section instead prints the source date
    // the model carries.
    blocks.push_back(planTextLine(
        build, "Recherche: 17.10.2026. Netzbetreiber-Beispiele gelten nicht automatisch für andere Netzgebiete.", 8));
    for (const auto& source : meteringSources()) blocks.push_back(planSourceLine(build, source));
    addPlanSection(document, build.frame, "Messkonzept · Auswahlhilfe", blocks);
}

// Takes the date from the page frame, which is read once per build, instead of asking the clock
// again. The creation date in the text thus agrees with the page headers even when a build runs
// past midnight.
std::string createdDateText(const PlanDocumentBuild& build) { return build.frame.buildDate; }

void addPlanData(PdfDocument& document, const PlanDocumentBuild& build) {
    const Json& design = build.electricalDesign;
    const SingleLineModel& m = build.model;
    Blocks blocks;
    // The backup power blocks lead the section when the project has selected backup power;
    // otherwise the section starts with the creation data.
    if (isBackupPowerSelected(build.project)) append(blocks, addBackupConceptBlock(build, "Not- und Ersatzstrom"));
    // The project stamp is computed from the project as it is now and cut to its first 16
    // characters for print. substr limits the count to what is there, so a shorter stamp would
    // appear whole.
    blocks.push_back(planTextLine(build, "Erstellt: " + createdDateText(build) + " · Programmversion " +
                                             build.frame.versionText + "\nTechnischer Projektstand: " +
                                             computeElectricalReviewStamp(build.project).substr(0, 16) +
                                             "\nBearbeiter: " + textOrOpen(m.setting("author"))));
    // Driven by the list of plan texts, so an entry added there is printed here without further
    // change. Empty entries keep their label, which makes the gap visible.
    for (const SingleLinePlanText& text : singleLinePlanTexts())
        blocks.push_back(planTextLine(build, std::string(text.label) + ": " + textOrOpen(m.setting(text.key))));
    // Location and meter modes are settings of the plan model, while the concept and its reference
    // come from the electrical design. An approval counts only for the current project state: one
    // recorded before a relevant change reads "offen / erneut prüfen", the same as none at all.
    blocks.push_back(planTextLine(
        build, "Messort: " + labelOf(kMeterLocationLabels, m.setting("meterLocation")) +
                   "\nHauptmessung: " + labelOf(kMainMeterLabels, m.setting("mainMeterMode")) +
                   "\nErzeugungsmessung: " + labelOf(kPvMeterLabels, m.setting("pvMeterMode")) +
                   "\nMesskonzept: " + labelOf(kMeteringLabels, jsonAt(design, "metering")) + " · " +
                   textOrOpen(jsonAt(design, "meteringReference")) + "\nFreigabe: " +
                   (isMeteringApprovalCurrent(build.project) ? "für aktuellen Projektstand erfasst"
                                                             : "offen / erneut prüfen")));
    // Both powers go through powerText, so a stored 0 reads "offen", whereas an export power of 30
    // prints as a figure with its unit.
    blocks.push_back(planTextLine(
        build, "Netzsystem: " + textOrOpen(jsonAt(design, "networkSystem")) +
                   "\nBezugsleistung: " + powerText(jsonAt(design, "connectionKw")) +
                   " · Einspeiseleistung: " + powerText(jsonAt(design, "exportKw")) +
                   "\nSchränke / Hauptverteilung: " + textOrOpen(jsonAt(design, "cabinet")) +
                   "\nStation / Transformator: " + textOrOpen(jsonAt(design, "transformer")) +
                   "\nSchutzkonzept / Erdung: " + textOrOpen(jsonAt(design, "protection")) +
                   "\nTAB: " + planTabText(design, " · ")));
    blocks.push_back(planHeadingLine("Offene Angaben / Abstimmung"));
    // The open points are worked out from the whole project at this moment and are not limited to
    // the gaps printed above.
    for (const std::string& point : listElectricianPlanOpenPoints(build.project))
        blocks.push_back(planBulletLine(build, point));
    addPlanSection(document, build.frame, "Planstand, Bemessungen und Nachweise", blocks);
}

// Without unit meters the whole section is left out, so a plan for a single user gets no empty
// directory page.
void addUnitOutlets(PdfDocument& document, const PlanDocumentBuild& build) {
    const Json& units = build.model.unitMeters;
    if (!units.is_array() || units.empty()) return;
    Blocks blocks;
    int i = 0;
    for (const Json& unit : units) {
        // Z numbers follow the position in unitMeters, starting at 1. Reordering that list
        // renumbers the outlets; the stable reference is the unit ID printed below the heading.
        ++i;
        // A unit without a meter entry is still listed, with its four meter fields reading
        // "offen".
        const Json& meter = jsonAt(unit, "meter");
        blocks.push_back(planHeadingLine("Z" + std::to_string(i) + " · " + valueText(jsonAt(unit, "name"))));
        std::string participation;
        // The placeholder test comes first and wins: a unit that is both provisional and
        // participating is shown as a placeholder, since its participation has not been confirmed
        // one by one. A unit with neither flag set to true reads "Keine GGV-Teilnahme".
        if (jsonAt(unit, "provisional") == Json(true))
            participation = "Platzhalter aus Gebäudeanzahl; Teilnahme einzeln offen";
        else if (jsonAt(unit, "participating") == Json(true))
            participation = "GGV-Teilnahme vorgesehen";
        else
            participation = "Keine GGV-Teilnahme";
        std::string text = "Einheiten-ID: " + valueText(jsonAt(unit, "id")) + "\n" + participation +
                           "\nZähler / Messstelle: " + textOrOpen(jsonAt(meter, "meterId")) +
                           "\nZählerplatz: " + textOrOpen(jsonAt(meter, "location")) +
                           "\nAbgangsschutz: " + textOrOpen(jsonAt(meter, "protection")) +
                           "\nLeitungskennung: " + textOrOpen(jsonAt(meter, "cableId"));
        // The wallbox note is added only when the unit's own charging entry is enabled, and it
        // ties the wallbox to this unit's meter.
        if (jsonAt(jsonAt(unit, "ev"), "enabled") == Json(true))
            text += "\nWallbox ist diesem Zähler zugeordnet; separate Schutz-/Leistungsbemessung ergänzen.";
        blocks.push_back(planTextLine(build, text));
    }
    addPlanSection(document, build.frame, "Verzeichnis der Miet- und Nutzungsabgänge", blocks);
}

// No stored sequence and an empty one differ: null refers the reader to the mounting documents,
// while an empty list gives empty text. A value that is not a list prints as it is. The IDs "1.1",
// "1.2" and "1.3" become "1.1, 1.2, 1.3".
std::string moduleSequence(const Json& ids) {
    if (ids.is_null()) return "siehe Montageunterlagen";
    if (!ids.is_array()) return valueText(ids);
    std::string out;
    for (const Json& id : ids) {
        if (!out.empty()) out += ", ";
        out += valueText(id);
    }
    return out;
}

void addStrings(PdfDocument& document, const PlanDocumentBuild& build) {
    const std::optional<Json> design = readSelectedElectrical(build.project);
    // Without an adopted electrical design there are no strings to assign, and the section is left
    // out.
    if (!design) return;
    // The opening line gives the inverter count and model, for example "2 × " and the inverter
    // name, and the strings follow in stored order.
    Blocks blocks{planTextLine(build, storedFigureText(jsonAt(*design, "units"), Figure::Count) + " × " +
                                          valueText(jsonAt(jsonAt(*design, "inverter"), "name")))};
    const Json& strings = jsonAt(*design, "strings");
    if (strings.is_array()) {
        for (const Json& s : strings) {
            // The voltages are given at the temperature extremes because PV modules deliver more
            // voltage when cold. The cold Voc is therefore the upper figure to hold against the
            // inverter's input limit, and the hot MPP voltage is the lower end of the working
            // range. Values that are not numbers read "offen" in front of their unit.
            blocks.push_back(planTextLine(
                build, valueText(jsonAt(s, "id")) + " · " + valueText(jsonAt(s, "surface")) + " · " +
                           storedFigureText(jsonAt(s, "length"), Figure::Count) + " Module\nModulfolge: " +
                           moduleSequence(jsonAt(s, "moduleIds")) + "\nVoc kalt " +
                           figureOrOpen(jsonAt(s, "vocCold"), Figure::Voltage) + " V · MPP heiß/kalt " +
                           figureOrOpen(jsonAt(s, "vmpHot"), Figure::Voltage) + " / " +
                           figureOrOpen(jsonAt(s, "vmpCold"), Figure::Voltage) + " V · Isc / Imp " +
                           figureOrOpen(jsonAt(s, "isc"), Figure::Current) + " / " +
                           figureOrOpen(jsonAt(s, "imp"), Figure::Current) + " A"));
        }
    }
    addPlanSection(document, build.frame, "String- und Wechselrichterzuordnung", blocks);
}

// Lists every planned cable with its route, conductor and laying data. Without cables the section
// is left out, including its introductory line.
void addCables(PdfDocument& document, const PlanDocumentBuild& build) {
    const Json& cables = jsonAt(build.electricalDesign, "cables");
    if (!cables.is_array() || cables.empty()) return;
    Blocks blocks{planTextLine(build, "Zuordnungen stammen aus den eingegebenen Von-/Nach-Angaben. Keine "
                                      "automatische Trassen- oder Schutzbemessung.")};
    for (const Json& cable : cables) {
        // Set before the evaluation, so the length reads "offen" both when the evaluation is
        // refused and when it returns no number.
        std::string length = "offen";
        // The try covers one cable, so a refused entry affects only its own length and the loop
        // goes on. Just FormatError is caught; any other exception still ends the build.
        // cableEvaluationBlock, by contrast, lets the refusal through.
        try {
            const Json evaluation = evaluateCableRun(cable);
            const Json& value = jsonAt(evaluation, "length");
            if (value.is_number()) length = figureText(value, Figure::Length);
        } catch (const FormatError&) {
            // A half-entered laying segment leaves the length open instead of the whole plan.
        }
        // The length comes from the evaluation, but the cross-section, material, route and laying
        // data are read from the cable itself. They therefore still print when the evaluation was
        // refused.
        blocks.push_back(planTextLine(
            build, textOrOpen(jsonAt(cable, "name")) + " · " +
                       routeText(textOrOpen(jsonAt(cable, "from")), textOrOpen(jsonAt(cable, "to"))) + "\n" +
                       cableCircuitText(jsonAt(cable, "circuit")) + " · " +
                       conductorMaterialText(jsonAt(cable, "material")) + " " +
                       storedFigureText(jsonAt(cable, "section"), Figure::CrossSection) + " mm² · " + length +
                       " m inkl. Zuschlag" + "\nVerlegung / Quelle: " + textOrOpen(jsonAt(cable, "installation")) +
                       " · " + textOrOpen(jsonAt(cable, "source"))));
    }
    addPlanSection(document, build.frame, "Leitungszuordnung", blocks);
}

}  // namespace

// The call order is the order of the sections in the document. The legend comes first because it
// explains the letters and line styles used after it. The first five sections are added for every
// plan; unit outlets, strings and cables drop out on their own when the project has no data for
// them, so no test is needed here.
void addRooftopPlanSections(PdfDocument& document, const PlanDocumentBuild& build) {
    addLegend(document, build);
    addEquipment(document, build);
    addProtectionConcept(document, build);
    addMeteringConcept(document, build);
    addPlanData(document, build);
    addUnitOutlets(document, build);
    addStrings(document, build);
    addCables(document, build);
}

}  // namespace vantero
