/*
 * Explains the chosen inverter power in a report: module power against the AC limit, the energy
 * that limit cuts off, and what the plant can supply during a grid outage. The figures and their
 * matching texts are first derived from a calculation result as one JSON object, and the page
 * blocks are then built from that object. Unknown values travel as null, which the pages turn into
 * "offen", "nicht ausgewiesen" or a left-out bar. The section function puts the page groups in
 * order and hands each to the report build.
 */
#include "reports/inverter_sizing_pages.hpp"

#include <algorithm>

#include "design/backup_statements.hpp"
#include "design/electrical_selection.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"
#include "parks/ground_park.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

namespace {

// Losses up to and including this many kWh count as none in the assessment sentence, as the
// comparison is strictly greater. A loss of 0.004 kWh therefore reads as no clipping there, while
// table and bar still use the computed value.
constexpr double kClippingLossThresholdKwh = 0.01;

// Checks the type before reading, so a missing value or a text counts as false instead of
// throwing.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The park text wins over the other one and ignores `ground`, which only swaps the roof words in
// the general text.
std::string explanationText(bool park, bool ground) {
    if (park)
        return "kWp beschreibt die Nennleistung aller Module. Die AC-Leistung ist hier die Summe der "
               "Wechselrichtergruppen. Jede Gruppe wird anhand ihrer zugeordneten Teilflächen und ihrer eigenen "
               "AC-Grenze berechnet; freie Leistung anderer Gruppen kann eine Begrenzung nicht ausgleichen.";
    // The std::string around the first choice gives the operator + a string to work with; two
    // plain literals cannot be added.
    return "kWp beschreibt die Nennleistung aller Module unter festgelegten Prüfbedingungen. kW beschreibt hier die "
           "maximale gemeinsame AC-Leistung der Wechselrichter. Im Betrieb hängt die gleichzeitig verfügbare "
           "PV-Leistung von Einstrahlung, Temperatur, " +
           std::string(ground ? "Ausrichtung" : "Dachausrichtung") +
           ", Neigung und Verschattung ab. Unterschiedlich ausgerichtete " + (ground ? "Flächen" : "Dachflächen") +
           " erreichen ihre höchsten Leistungen zu unterschiedlichen Zeiten.";
}

// The order of the tests matters: a park with the detailed electrical yield enabled gets the text
// on strings and MPP trackers, not the one on group limits. Each text has to match the model that
// produced the figures.
std::string limitsText(const Json& project, bool park) {
    if (isTrue(jsonAt(jsonAt(jsonAt(project, "system"), "electricalYield"), "enabled")))
        return "Erstes Jahr, mittleres Szenario. Tatsächliche Module, Zell-/Bypassmodell, Strings, gemeinsame "
               "MPP-Tracker und individuelle Wechselrichterkennlinien werden gerechnet. Stundenwetter begrenzt die "
               "Auflösung: Auch bei einer Viertelstundenbilanz sind kurzzeitige PV-Leistungsspitzen nicht aufgelöst. "
               "Die dokumentierten Eingangsdaten und Herstellerfreigaben bleiben maßgeblich.";
    if (park)
        return "Mittleres Szenario, erstes Jahr. Gruppen-AC-Begrenzung nach dem eingegebenen DC-Leitungsverlust; "
               "Kabel-, Trafo- und Netzbegrenzungen folgen danach und stehen in der Parkbilanz. Baugleiche Geräte "
               "einer Gruppe werden gleichmäßig belastet. MPPT, Stringspannungen, Stromgrenzen und Herstellerfreigaben "
               "separat prüfen.";
    return "Berechnung im mittleren Szenario des ersten Jahres. Stündliche Mittelwerte können kurze Leistungsspitzen "
           "und deren Begrenzung unterschätzen. Das Modell begrenzt die gesamte AC-Leistung; einzelne Wechselrichter "
           "und MPP-Tracker werden nicht getrennt simuliert. Herstellergrenzen für DC-Leistung, Spannung, Strom und "
           "Strings sowie Netzvorgaben bleiben maßgeblich. Eine niedrigere Wechselrichterleistung ist nicht "
           "automatisch eine geeignete Auslegung.";
}

// A full-width bar: the energy after the AC limit in teal, the part cut
// off in amber.
BlockPtr clippingBar(double fraction) {
    // Keeps both flexible widths within 0 and 1, since a share outside that range would give one
    // of them a negative width.
    const double f = std::clamp(fraction, 0.0, 1.0);
    // Makes a new block on each call, so height and colour set for one part do not affect the
    // other. The boxes carry no content, which is why their height is fixed here.
    auto box = [](Color color) {
        BlockPtr b = boxBlock(spacerBlock(0), {}, color);
        b->height = 15;
        b->expand = true;
        return b;
    };
    // Parts and widths must stay the same length, one width per part. A fraction of 0.04 gives
    // 0.96 teal and 0.04 amber.
    std::vector<BlockPtr> parts{box(kTeal)};
    std::vector<ColumnWidth> widths{ColumnWidth::flex(1 - f)};
    // Without a loss the bar is a single teal box, with no amber part of zero width.
    if (f > 0) {
        parts.push_back(box(kAmber));
        widths.push_back(ColumnWidth::flex(f));
    }
    return rowBlock(std::move(parts), std::move(widths));
}

// The bar's scale: 0 at its left end, the PV energy before the AC limit at
// its right end, so the reader sees what the full width stands for.
BlockPtr clippingScale(const Json& potentialKwh) {
    BlockPtr low = textBlock("0 kWh", 8, false, kDarkBlueGrey);
    BlockPtr high = textBlock(formatReportNumber(potentialKwh) + " kWh", 8, false, kDarkBlueGrey);
    // The flexible spacer takes the free width between the labels and so pushes the total to the
    // right end.
    BlockPtr scale = rowBlock({std::move(low), spacerBlock(0), std::move(high)},
                              {ColumnWidth{}, ColumnWidth::flex(1), ColumnWidth{}});
    scale->spaceAbove = 3;
    scale->spaceBelow = 6;
    return scale;
}

}  // namespace

// Derives the figures and picks the texts that fit them. An AC power that is not above zero means
// no limit is given, and that leaves the ratio and all clipping values null.
Json computeInverterSizingFigures(const Json& result) {
    const Json& project = jsonAt(result, "project");
    const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
    const bool park = isGroundParkProject(project);
    const double dcKwp = readNumber(jsonAt(result, "kwp"));
    const double acKw = readNumber(jsonAt(jsonAt(project, "system"), "inverterKw"));
    Json figures = Json::object();
    figures["dcKwp"] = dcKwp;
    figures["acKw"] = acKw;
    // 12 kWp on 10 kW gives 1.2. Without a limit the value is null, which also avoids a division
    // by zero.
    figures["ratio"] = acKw > 0 ? Json(dcKwp / acKw) : Json();
    const bool clippingData =
        acKw > 0 && jsonAt(totals, "acClipping").is_number() && jsonAt(totals, "pv").is_number();
    // The keys are set to null first so that they exist in every case: inverterSizingBlocks reads
    // them from a const object with operator[], which requires the key to be there.
    figures["clippingKwh"] = Json();
    figures["clippingFraction"] = Json();
    figures["potentialKwh"] = Json();
    if (clippingData) {
        const double clipping = readNumber(jsonAt(totals, "acClipping"));
        // Both branches yield the energy arriving at the AC limit. For a park that is the input
        // less the DC line loss. Otherwise the PV total is already reduced by clipping, so the
        // loss is added back: 9800 kWh and 200 kWh cut off give 10000 kWh, a fraction of 0.02.
        const double potential = park ? readNumber(jsonAt(totals, "parkInput")) - readNumber(jsonAt(totals, "parkDcLoss"))
                                      : readNumber(jsonAt(totals, "pv")) + clipping;
        figures["clippingKwh"] = clipping;
        figures["potentialKwh"] = potential;
        // With no energy before the limit the fraction stays null, and the page then leaves out
        // the bar.
        if (potential > 0) figures["clippingFraction"] = clipping / potential;
    }
    figures["electricalCurrent"] = isElectricalSelectionCurrent(project);
    const Json& battery = jsonAt(project, "battery");
    // All three conditions must hold: storage enabled, coupled on the DC side, and no full
    // feed-in. The flag only decides whether the storage paragraph is printed.
    figures["dcStorage"] = isTrue(jsonAt(battery, "enabled")) && textIs(jsonAt(battery, "coupling"), "dc") &&
                           !isTrue(jsonAt(jsonAt(project, "economics"), "fullFeedIn"));
    figures["explanation"] = explanationText(park, isGroundProject(project));
    std::string assessment;
    // The missing limit has to be tested first: clippingData is false in that case too, and the
    // second text would ask for a recalculation that cannot help. The negated comparison also
    // catches a NaN. The third branch can read the loss because clippingData has been established
    // by then.
    if (!(acKw > 0))
        assessment = "Es ist keine AC-Leistungsgrenze vorgegeben. Daraus lässt sich keine passende "
                     "Wechselrichtergröße bestätigen.";
    else if (!clippingData)
        assessment = "Für diesen Ergebnisstand liegt kein ausgewiesener Begrenzungsverlust vor. Vor einer Begründung "
                     "neu berechnen.";
    else if (readNumber(figures["clippingKwh"]) > kClippingLossThresholdKwh)
        assessment = "Die Leistungsgrenze führt im Modell zu einem Energieverlust. " + largerInverterAdvice(project) +
                     " Der zusätzliche Jahresertrag muss zusammen mit Geräte- und Installationskosten beurteilt "
                     "werden.";
    else
        assessment = "Im stündlichen Modell entsteht kein ausgewiesener Begrenzungsverlust. Das unterstützt die "
                     "energetische Einordnung dieser Größe; kurze Leistungsspitzen und die elektrische Eignung sind "
                     "damit noch nicht geprüft.";
    figures["assessment"] = assessment;
    figures["limits"] = limitsText(project, park);
    return figures;
}

// Builds the page from the computed figures alone; the project is consulted only for the park
// wording.
std::vector<BlockPtr> inverterSizingBlocks(ReportContext& context) {
    const Json figures = computeInverterSizingFigures(context.result);
    const bool park = isGroundParkProject(context.project());
    const double acKw = readNumber(figures["acKw"]);
    // These references point into `figures`, which must therefore stay alive and unchanged until
    // the blocks are built.
    const Json& ratio = figures["ratio"];
    const Json& clipping = figures["clippingKwh"];
    const Json& fraction = figures["clippingFraction"];
    std::vector<BlockPtr> blocks{reportSectionHeading(context, "Warum diese Wechselrichterleistung?"),
                                 reportParagraph(context, figures["explanation"].get<std::string>())};
    // The cells hold finished text because units and placeholders such as "offen" are part of the
    // value.
    const std::vector<std::vector<ReportCell>> rows{
        {Json("Modulleistung unter Prüfbedingungen"), Json(formatReportNumber(figures["dcKwp"], 2) + " kWp")},
        {Json(park ? "Summe der AC-Gruppenleistungen" : "Gemeinsame AC-Leistung der Wechselrichter"),
         Json(acKw > 0 ? formatReportNumber(Json(acKw), 2) + " kW" : std::string("offen"))},
        {Json("Verhältnis Modulleistung / AC-Leistung"),
         Json(ratio.is_null() ? std::string("offen") : formatReportNumber(ratio, 2) + " : 1")},
        {Json("Durch AC-Grenze nicht genutzt"),
         Json(clipping.is_null() ? std::string("nicht ausgewiesen")
                                 : formatReportNumber(clipping) + " kWh im ersten Jahr")},
        {Json("Anteil an PV-Energie vor AC-Begrenzung"), Json(formatReportPercent(fraction))}};
    blocks.push_back(reportTable(context, {Json("Ihre Planung"), Json("Ansatz")}, rows, numberColumns({1})));
    // A known fraction implies that potentialKwh is set as well, since both are filled in the same
    // branch, so the scale always has its right-hand number.
    if (!fraction.is_null()) {
        const double f = readNumber(fraction);
        blocks.push_back(spacerBlock(12));
        blocks.push_back(clippingBar(f));
        blocks.push_back(clippingScale(figures["potentialKwh"]));
        // The two percentages are complements: a fraction of 0.02 leaves 0.98 after the limit.
        blocks.push_back(reportParagraph(context, "PV-Energie nach AC-Begrenzung (" + formatReportPercent(Json(1 - f)) +
                                                      "). Begrenzungsverlust (" + formatReportPercent(fraction) +
                                                      ")."));
    }
    blocks.push_back(reportNoteBox(context, figures["assessment"].get<std::string>()));
    if (isTrue(figures["dcStorage"]))
        blocks.push_back(reportParagraph(
            context, "Der DC-gekoppelte Speicher kann im Modell Energie vor der gemeinsamen AC-Grenze aufnehmen, "
                     "soweit Ladeleistung und Ladezustand dies zulassen. Der ausgewiesene Verlust berücksichtigt diesen "
                     "Speicherbetrieb bereits."));
    blocks.push_back(reportParagraph(context, "Eine Begrenzung der Einspeisung am Netzanschluss wird separat "
                                              "bilanziert. Sie ist nicht mit der Wechselrichtergrenze gleichzusetzen."));
    // Shown unless the electrical selection is current, because the energy figures alone prove
    // nothing about strings and devices. Parks get a wording that refers to their documented
    // manual assignment.
    if (!isTrue(figures["electricalCurrent"]))
        blocks.push_back(reportNoteBox(
            context, park ? "Die manuelle String- und Gerätezuordnung ist dokumentiert. Die elektrische Eignung der "
                            "Gruppen benötigt weiterhin die gesonderten Hersteller- und Ausführungsnachweise."
                          : "Die aktuelle String- und Gerätezuordnung ist noch offen. Die Energieprognose bestätigt "
                            "deshalb keine elektrisch zulässige Gerätekombination."));
    blocks.push_back(reportParagraph(context, figures["limits"].get<std::string>()));
    return blocks;
}

// Returns nothing when there are no statements, so the heading and the closing advice do not
// appear by themselves. Each statement gets its own note box.
std::vector<BlockPtr> backupPowerBlocks(ReportContext& context) {
    const std::vector<std::string> lines = describeBackupPower(context.project());
    if (lines.empty()) return {};
    std::vector<BlockPtr> blocks{reportSectionHeading(context, "Versorgung bei Netzausfall")};
    for (const std::string& line : lines) blocks.push_back(reportNoteBox(context, line));
    blocks.push_back(reportParagraph(
        context, "Der Jahresstromverbrauch und der prognostizierte PV-Ertrag bestätigen keine Leistung im "
                 "Inselbetrieb. Der Kunde muss bei Netzausfall die genannten Lastgrenzen einhalten: Verbraucher "
                 "abschalten, ihre Leistung reduzieren oder nacheinander betreiben. Eine automatische Lastbegrenzung "
                 "ist gesondert zu planen."));
    return blocks;
}

void addInverterSizingSection(ReportBuild& build, void (*addMeterCabinet)(ReportBuild&)) {
    // A null pointer is allowed and leaves the meter cabinet out.
    if (addMeterCabinet) addMeterCabinet(build);
    build.addReportPages(inverterSizingBlocks(build.context()));
    // Built before it is added so that an empty group is not passed on to the report build.
    std::vector<BlockPtr> backup = backupPowerBlocks(build.context());
    if (!backup.empty()) build.addReportPages(backup);
}

}  // namespace vantero
