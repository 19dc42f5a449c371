/*
 * Turns a project's electrical design into text pages that follow the drawn single-line plan in
 * the same document. The public function at the end checks the project, prepares the cabinet and
 * connection groups, has the plan drawn, and then adds those groups, the cable list and the
 * studies. The helpers return lists of blocks and leave adding pages to that function. Errors are
 * handled in three ways: a malformed cabinet or connection stops the work before the first page, a
 * cable evaluation that throws FormatError becomes a note, and a failing study becomes an "OFFEN"
 * line.
 */
#include "reports/electrician_plan_pages.hpp"

#include <cmath>
#include <cstdio>

#include "design/cable_kind_text.hpp"
#include "design/cable_run.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/joined_parts.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "engine/energy/ground_park.hpp"
#include "exports/export_worker.hpp"
#include "parks/load_flow.hpp"
#include "parks/protection_selectivity.hpp"
#include "parks/short_circuit.hpp"
#include "reports/electrician_plan_pdf.hpp"
#include "reports/meter_cabinet_pages.hpp"
#include "reports/plan_pdf_frame.hpp"
#include "reports/plan_pre_planning.hpp"
#include "reports/report_theme.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

namespace {

using Blocks = std::vector<BlockPtr>;

std::string fig(const Json& value, Figure kind) { return formatFigureOrOpen(value, kind); }
std::string txt(const Json& value) { return textOrOpenValue(value); }

// A value that is not a string becomes empty text and not a printed placeholder, so a caller can
// test whether something was entered.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Black text at a size the caller sets, with optional space around it; body takes size, colour and
// line spacing from the theme instead.
BlockPtr sized(const std::string& text, double size, bool bold = false, double above = 0, double below = 0) {
    BlockPtr block = textBlock(text, size, bold, kBlack);
    block->spaceAbove = above;
    block->spaceBelow = below;
    return block;
}

// Body text is the theme's default style.
BlockPtr body(const ReportTheme& theme, const std::string& text, double above = 0) {
    BlockPtr block = textBlock(text, theme.defaultSize, false, theme.defaultColor, theme.defaultLineSpacing);
    block->spaceAbove = above;
    return block;
}

// Zero and negative powers count as not entered: 30 is printed with its unit, while 0, -5 or a
// text gives "offen".
std::string powerText(const Json& value) {
    if (value.is_number() && value.get<double>() > 0) return figureWithUnit(value, Figure::PowerKw);
    return "offen";
}

// Accepts four codes and throws on everything else. cabinetGroup runs before the first page is
// added, so the throw refuses the whole plan instead of leaving it half printed.
std::string cabinetStatusLabel(const Json& status) {
    if (textIs(status, "unknown")) return "Noch nicht geprüft";
    if (textIs(status, "adequate")) return "Für die geplante Anlage ausreichend";
    if (textIs(status, "retrofit")) return "Ertüchtigung / Nachrüstung erforderlich";
    if (textIs(status, "replace")) return "Austausch erforderlich";
    throw FormatError("Zählerschrankbewertung ungültig.");
}

// Puts the rating first as a large line, then the descriptive paragraphs, then one labelled
// paragraph for each assessment field that holds text.
Blocks cabinetGroup(const ReportTheme& theme, const Json& project) {
    const Json assessment = readCabinetAssessment(project);
    const Json& status = jsonAt(assessment, "status");
    Blocks blocks{prePlanningHeading("Vorhandener Zählerschrank"), sized(cabinetStatusLabel(status), 13, true),
                  body(theme, describeCabinetAssessmentStatus(project))};
    for (const std::string& paragraph : meterCabinetReportParagraphs(project))
        blocks.push_back(body(theme, paragraph, 10));
    const bool replace = textIs(status, "replace");
    // Pairs of assessment key and printed label. The order here is the order on the page, and a
    // plain text field can be added with one more row.
    const std::pair<const char*, const char*> fields[] = {{"findings", "Befund"},
                                                          {"measures", "Maßnahmen"},
                                                          {"replacementReason", "Warum eine Nachrüstung nicht ausreicht"},
                                                          {"source", "Nachweis / TAB"},
                                                          {"reviewer", "Prüfende Fachkraft"},
                                                          {"date", "Prüfdatum"}};
    for (const auto& [key, label] : fields) {
        // The reason for a replacement is printed only with the status "replace", even if the
        // field still holds text under another status. The key is wrapped in a string_view because
        // comparing two char pointers would compare addresses, not letters.
        if (std::string_view(key) == "replacementReason" && !replace) continue;
        const Json& value = jsonAt(assessment, key);
        // An empty or non-string field disappears together with its label. This test also has to
        // come before the value is read as a string below.
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) continue;
        const std::string text = std::string_view(key) == "date" ? germanDateText(value.get<std::string>())
                                                                 : value.get<std::string>();
        blocks.push_back(body(theme, std::string(label) + ": " + text, 10));
    }
    return blocks;
}

// Writes the connection data as one multi-line block and then one block for each checklist item.
// The two powers go through powerText, so a zero appears as open and not as a real limit of 0 kW.
Blocks connectionGroup(const Json& project, const Json& design) {
    const auto at = [&](const char* key) { return txt(jsonAt(design, key)); };
    Blocks blocks{prePlanningHeading("Anschluss, Schränke und Anforderungen"),
                  sized("TAB / Stand: " + planTabText(design, " · ") + "\nBezugsleistung: " +
                            powerText(jsonAt(design, "connectionKw")) +
                            " · Einspeiseleistung: " + powerText(jsonAt(design, "exportKw")) +
                            "\nNetzsystem: " + at("networkSystem") + "\nSchrank-/Verteilungsplanung: " +
                            at("cabinet") + "\nStation/Transformator: " + at("transformer") +
                            "\nSchutzkonzept: " + at("protection"),
                        10),
                  spacerBlock(14)};
    const Json checklist = buildConnectionChecklist(project);
    for (const Json& item : checklist) {
        // Only a JSON true marks the item as checked; a missing value or a text leaves it as
        // "OFFEN".
        const bool checked = jsonAt(item, "checked") == Json(true);
        std::string text = std::string(checked ? "PRÜFVERMERK" : "OFFEN") + " · " + txt(jsonAt(item, "text"));
        if (checked) {
            const Json& review = jsonAt(item, "review");
            // Uses textOf and not txt, because the emptiness test on the next line needs missing
            // text to stay empty. With a placeholder in its place, the fallback to "offen" would
            // not be reached.
            const std::string proof = joinedParts({textOf(jsonAt(review, "source")), germanDateText(textOf(jsonAt(review, "date")))});
            text += "\nNachweis: " + (proof.empty() ? std::string("offen") : proof);
        }
        blocks.push_back(sized(text, 9, false, 0, 9));
    }
    return blocks;
}

// Both members point to string literals, so the table can be constexpr and nothing has to be
// freed.
struct Reference {
    const char* title;
    const char* uri;
};

// Where each reference is published; the rule texts themselves are sold.
constexpr Reference kReferences[] = {
    {"TAR Niederspannung / Kundenanlage", "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-niederspannung"},
    {"Erzeugungsanlagen / VDE-AR-N 4105",
     "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-niederspannung/erzeugungsanlagen-am-niederspannungsnetz-4105"},
    {"TAR Mittelspannung / VDE-AR-N 4110", "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-mittelspannung"},
    {"Beispiel Messkonzepte / Netze BW", "https://www.netze-bw.de/messkonzepte"},
    {"Berechnungsgrundlage Spannungsfall", "https://www.dinmedia.de/de/norm/din-vde-0100-520/340284024"},
};

// Prints each cable's entered data followed by its evaluation, and closes with the reference list,
// which appears even when no cable is planned.
Blocks cableGroup(const ReportTheme& theme, const Json& project, const Json& design) {
    Blocks blocks{prePlanningHeading("Leitungsliste und Teilprüfungen"),
                  sized(std::string("Längen sind einfache Trassenlängen einschließlich Zuschlag. Stationäre "
                                    "Spannungsänderung und ohmsche Verluste gelten für den eingegebenen "
                                    "Betriebsstrom. ") +
                            (isGroundParkProject(project)
                                 ? "Im Parkmodell fließen zugeordnete Leitungen außerdem mit ihren zeitabhängigen "
                                   "Strömen in die Energiebilanz ein."
                                 : "Für diese Planung erfolgt keine automatische Übernahme der Leitungsverluste in "
                                   "den Jahresertrag."),
                        9)};
    const Json& cables = jsonAt(design, "cables");
    // The placeholder covers both an empty list and a value that is no list. The second test is
    // still needed, because looping over an object would visit its members as if they were cables.
    if (!cables.is_array() || cables.empty()) blocks.push_back(body(theme, "Noch keine Leitungen geplant."));
    if (cables.is_array()) {
        for (const Json& cable : cables) {
            // Reads from the current cable. The reference point further down is taken from the
            // design instead, so it is the same text for each cable.
            const auto at = [&](const char* key) { return txt(jsonAt(cable, key)); };
            const auto figure = [&](const char* key, Figure kind) { return fig(jsonAt(cable, key), kind); };
            blocks.push_back(prePlanningHeading(at("name") + " · " + routeText(at("from"), at("to"))));
            blocks.push_back(sized(cableCircuitText(jsonAt(cable, "circuit")) + " · " +
                                       conductorMaterialText(jsonAt(cable, "material")) + " " +
                                       figure("section", Figure::CrossSection) + " mm² · " +
                                       figure("voltage", Figure::Voltage) + " V · " +
                                       figure("current", Figure::Current) + " A\nLeitertemperatur: " +
                                       figure("temperature", Figure::TemperatureC) +
                                       " °C · Verlegung: " + at("installation") + "\nQuelle: " + at("source") +
                                       "\nTrassenbezug: " + txt(jsonAt(design, "referencePoint")),
                                   10));
            try {
                // The evaluation hands over its complete list before the first block is appended,
                // so a throw inside it leaves no half-printed result: the entered data above stay
                // and the handler's note follows. Exceptions other than FormatError pass on to the
                // caller.
                for (BlockPtr& block : describeCableEvaluation(cable)) blocks.push_back(std::move(block));
            } catch (const FormatError& error) {
                // A half-entered laying segment leaves this cable open, not the whole document.
                blocks.push_back(sized("Eingaben ergänzen.", 10, true, 6));
                blocks.push_back(sized(std::string("Offen / prüfen: ") + error.sentence(), 9));
            }
        }
    }
    blocks.push_back(prePlanningHeading("Fachliche Grundlagen"));
    blocks.push_back(sized("Quellenrecherche 17.10.2026. Maßgeblich sind die für das Projekt gültigen Regelwerke "
                           "und TAB. Prüfpunkte sind eine Arbeitsliste, keine vollständige Wiedergabe von Normen.",
                           9));
    for (const Reference& reference : kReferences) {
        BlockPtr block = sized(std::string(reference.title) + "\n" + reference.uri, 8, false, 5);
        // The block's text already shows the same target, so a printed copy keeps it when the link
        // itself is of no use.
        block->linkUri = reference.uri;
        blocks.push_back(block);
    }
    return blocks;
}

// Removes each occurrence and not just the first, since a nested error text can repeat the prefix.
// The search goes on at the place of the cut, so neighbouring repeats are found too: two prefixes
// followed by "Quelle fehlt" leave "Quelle fehlt".
std::string withoutExceptionPrefix(std::string text) {
    static const std::string prefix = "FormatException: ";
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
        text.erase(at, prefix.size());
    return text;
}

// Converts a per-unit value to percent, so 0.985 is formatted as 98.5; the caller adds the sign.
// Null, text, NaN and infinity are formatted as 0, which keeps non-finite numbers away from
// figureText.
std::string percentOf(const Json& pu) {
    if (!pu.is_number() || !std::isfinite(pu.get<double>())) return figureText(0.0, Figure::Percent);
    return figureText(pu.get<double>() * 100, Figure::Percent);
}

// Runs one study and appends its source, main results and scope. "fault" and "protection" return
// early, and whatever kind is left is treated as the load flow. Nothing is caught here:
// studiesGroup turns exceptions into text and passes a list of its own, so lines appended before a
// throw can be dropped.
void addStudyLines(Blocks& blocks, const std::string& kind, const Json& project, const Json& studies) {
    const Json& record = jsonAt(studies, kind);
    if (kind == "fault") {
        const Json result = runShortCircuitStudy(project, studies);
        blocks.push_back(sized("Quelle: " + txt(jsonAt(studies, "source")), 9));
        blocks.push_back(sized("Ik3 " + fig(jsonAt(result, "threePhaseKa"), Figure::ShortCircuitKa) + " kA · R " +
                                   fig(jsonAt(result, "rOhm"), Figure::Resistance) + " Ω · X " +
                                   fig(jsonAt(result, "xOhm"), Figure::Resistance) + " Ω",
                               11));
        blocks.push_back(sized(txt(jsonAt(result, "scope")), 9));
        return;
    }
    if (kind == "protection") {
        const Json result = runProtectionSelectivity(studies);
        blocks.push_back(sized("Quelle: " + txt(jsonAt(record, "source")), 9));
        // Only an explicit true is reported as a kept time interval; a missing or false "passed"
        // reads as not kept. The smallest and the required ratio stand side by side so the reader
        // can check the verdict.
        blocks.push_back(sized(txt(jsonAt(record, "downstreamName")) + " / " + txt(jsonAt(record, "upstreamName")) +
                                   " · " +
                                   (jsonAt(result, "passed") == Json(true) ? "Zeitabstand eingehalten"
                                                                            : "Zeitabstand nicht eingehalten") +
                                   " · kleinstes Verhältnis " + fig(jsonAt(result, "minimumRatio"), Figure::Ratio) +
                                   ", gefordert " + fig(jsonAt(result, "requiredRatio"), Figure::Ratio),
                               11));
        blocks.push_back(sized(txt(jsonAt(result, "scope")), 9));
        return;
    }
    const Json result = runParkLoadFlow(project, studies);
    blocks.push_back(sized("Quelle: " + txt(jsonAt(record, "source")), 9));
    blocks.push_back(sized("Netzbezug " + fig(jsonAt(result, "gridKw"), Figure::PowerKw) + " kW · Netzverluste " +
                               fig(jsonAt(result, "lossKw"), Figure::PowerKw) + " kW",
                           11));
    // A result without a node list still prints the totals above and the scope below.
    const Json& nodes = jsonAt(result, "nodes");
    if (nodes.is_array()) {
        for (const Json& node : nodes) {
            blocks.push_back(sized(txt(jsonAt(node, "id")) + " · " + fig(jsonAt(node, "voltageKv"), Figure::VoltageKv) +
                                       " kV · " + percentOf(jsonAt(node, "voltagePu")) + " % · " +
                                       fig(jsonAt(node, "currentA"), Figure::Current) + " A · " +
                                       fig(jsonAt(node, "lossKw"), Figure::PowerKw) + " kW Verlust",
                                   9));
        }
    }
    blocks.push_back(sized(txt(jsonAt(result, "scope")), 9));
}

// The studies run one after the other and share no result, so the outcome of one does not affect
// the next.
Blocks studiesGroup(const Json& project, const Json& studies) {
    Blocks blocks{prePlanningHeading("Schutz- und Netzstudien"),
                  sized("Quellenbezogene Teilprüfungen für den aktuellen Planstand. Leere oder unvollständige "
                        "Studien liefern keine Freigabe.",
                        10)};
    // The first text of each pair is both the key of the study's record and the selector in
    // addStudyLines. "network" is handled there by the final fall-through, so a fourth kind needs
    // its own branch before it.
    const std::pair<const char*, const char*> kinds[] = {
        {"fault", "Dreipoliger Kurzschluss"}, {"protection", "Zeitselektivität"}, {"network", "Radialer Lastfluss"}};
    for (const auto& [kind, title] : kinds) {
        // Stands outside the try block, so a cancelled export leaves the loop between two studies.
        throwIfExportCancelled();
        // Added before the study runs, so a study that fails is still named above its "OFFEN"
        // line.
        blocks.push_back(prePlanningHeading(title));
        // A separate list for this study: if it throws halfway, the handler replaces the whole
        // list and no partial results reach the page.
        Blocks lines;
        try {
            addStudyLines(lines, kind, project, studies);
        } catch (const BackgroundJobCancelled&) {
            // This handler has to stay ahead of the one for std::exception, which would otherwise
            // print a cancellation as an open study and let the export carry on.
            throw;
        } catch (const std::exception& error) {
            // A study never fails the document; what it lacks is printed instead.
            lines = {sized("OFFEN: " + withoutExceptionPrefix(errorFullText(error)), 10)};
        }
        for (BlockPtr& block : lines) blocks.push_back(std::move(block));
    }
    return blocks;
}

}  // namespace

// The checks run from cheap to thorough: selection, shape of the design, then full validation. The
// groups are built and added after that in the order in which the reader sees them.
void addElectricianPlanPages(PdfDocument& document, const Json& project, const ExportFonts& fonts) {
    if (!isElectricalDesignEnabled(project)) throw FormatError("Elektrikerplan nicht ausgewählt.");
    const Json& design = jsonAt(project, "electricalDesign");
    // A design that is no object gets the same refusal, because the validation and the groups
    // below look up keys in it.
    if (!design.is_object()) throw FormatError("Elektrikerplan nicht ausgewählt.");
    validateElectricalDesign(design);
    // Malformed parts refuse here, before the first page.
    const Blocks cabinet = cabinetGroup(document.theme(), project);
    // Built here but added after the drawings, so bad input throws while the document has none of
    // these pages yet. The cable list and the studies are built later, directly before their own
    // pages.
    const Blocks connection = connectionGroup(project, design);

    reportExportProgress("Elektrikerplan");
    // Repeats the selection check and the validation, since it can also be called by itself. With
    // "auto" the wide flag of each sheet decides the page format.
    buildElectricianPlanPdf(document, project, fonts, "full", "auto");
    reportExportProgress("Zählerschrank und Netzanschluss");
    addPrePlanningPageGroup(document, project, cabinet);
    addPrePlanningPageGroup(document, project, connection);
    reportExportProgress("Leitungsliste");
    addPrePlanningPageGroup(document, project, cableGroup(document.theme(), project, design));
    const Json& studies = jsonAt(design, "studies");
    // Null studies leave out the whole group, heading included. An empty object is not null and
    // still gets its pages.
    if (!studies.is_null()) {
        reportExportProgress("Schutz- und Netzstudien");
        addPrePlanningPageGroup(document, project, studiesGroup(project, studies));
    }
}

}  // namespace vantero
