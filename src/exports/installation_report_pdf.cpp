// The price-free site documents: the installation report and the mounting
// pre-planning, which share the material, park, ground, terrain, surface
// and closing pages.
#include <cstddef>

#include "design/electrical_selection.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/string_design_texts.hpp"
#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/joined_parts.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/document_builders.hpp"
#include "exports/export_worker.hpp"
#include "exports/handover_package.hpp"
#include "layout/table_geometry.hpp"
#include "parks/park_report_section.hpp"
#include "reports/aerial_layout_svg.hpp"
#include "reports/document_time.hpp"
#include "reports/electrician_plan_pages.hpp"
#include "reports/ground_site_rows.hpp"
#include "reports/layout_pages.hpp"
#include "reports/layout_surface_texts.hpp"
#include "reports/page_frame.hpp"
#include "reports/pdf_images.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_theme.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "reports/site_pages.hpp"
#include "reports/site_plan_svg.hpp"

namespace vantero {

namespace {

using Blocks = std::vector<BlockPtr>;

// A string's module numbers are cut into table rows of this many in surfaceGroup. It is also the
// step of the row loop there, so it must stay above zero or the loop would never advance.
constexpr std::size_t kModulesPerRow = 25;

std::string plain(const Json& value) { return reportCellText(value); }
std::string n(const Json& value, int decimals) { return formatReportNumber(value, decimals); }
// Compares with a JSON boolean instead of converting, so a flag that is null or holds text counts
// as not set.
bool isTrue(const Json& value) { return value == Json(true); }

// Builds the frame shared by the page groups that buildInstallationReportPdf adds through its add
// helper. Header and footer texts are put together once here, so those groups carry the same date
// even if the export runs past midnight.
PageGroupSettings pageSettings(const Json& project, const std::string& footerWord) {
    PageGroupSettings settings;
    settings.size = PageSize::a4();
    settings.margins = Insets::all(36);
    const std::string header =
        joinedParts({plain(jsonAt(jsonAt(project, "installer"), "name")), plain(jsonAt(jsonAt(project, "meta"), "projectNo"))});
    const std::string footer = footerWord + " · " + germanLocalDateText(documentTimeMicros());
    // The text is captured by value because the frame calls this later, when the local string is
    // gone. A new block is made on each call, so spaceBelow is set on a block that no other page
    // shares.
    settings.frame.header = [header](int, int) {
        BlockPtr text = textBlock(header, 9, false, kDarkBlueGrey);
        text->spaceBelow = 12;
        return Blocks{text};
    };
    settings.frame.footer = [footer](int page, int pages) {
        // The flexible spacer in the middle takes the width the two texts leave over, which pushes
        // the footer word and date to the left edge and the page count, such as 3/12, to the right
        // edge.
        BlockPtr row = rowBlock({textBlock(footer, 8, false, kBlack), spacerBlock(0),
                                 textBlock(std::to_string(page) + "/" + std::to_string(pages), 8, false, kBlack)},
                                {ColumnWidth{}, ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center);
        return Blocks{row};
    };
    return settings;
}

ReportTableOptions smallTable(double size = 8) {
    ReportTableOptions options;
    options.fontSize = size;
    return options;
}

// Turns label and value pairs into a two-column table, keeping the order of the pairs. Both sides
// must already be finished text, since number and date formatting is left to the caller.
BlockPtr rowsTable(ReportContext& context, const std::string& left, const std::string& right,
                   const std::vector<std::pair<std::string, std::string>>& rows, ReportTableOptions options) {
    std::vector<std::vector<ReportCell>> cells;
    for (const auto& [a, b] : rows) cells.push_back({Json(a), Json(b)});
    return reportTable(context, {Json(left), Json(right)}, cells, options);
}

// Opening pages of both documents; the installation flag changes nothing here but the heading. To
// keep the document free of prices, only kind, name, article number, quantity, unit and notes are
// read from a bill entry. Any new column has to respect that.
Blocks materialGroup(ReportContext& context, const Json& project, const Json& bill, bool installation) {
    const Json& meta = jsonAt(project, "meta");
    Blocks blocks{reportSectionHeading(context, installation ? "Installationsbericht" : "Material & Montage")};
    // A null logo is skipped instead of pushed, so the block list never receives an empty pointer
    // from here.
    if (BlockPtr logo = buildCompanyLogo(context)) blocks.push_back(logo);
    // The inner join puts street and city together with the default separator, the outer one sets
    // the customer name and that address on separate lines.
    blocks.push_back(reportParagraph(
        context, joinedParts({plain(jsonAt(meta, "customerName")),
                              joinedParts({plain(jsonAt(meta, "customerStreet")), plain(jsonAt(meta, "customerCity"))})},
                             "\n")));
    blocks.push_back(reportNoteBox(
        context, "Montagevorplanung, keine Ausführungsfreigabe. Mengen aus der gewählten Planung; zusätzliche "
                 "Montage- und Kabelmengen sind eigene Eingaben. Befestigung, Statik, Kabelwege, Querschnitte, "
                 "Schutzorgane und Netzanschluss separat planen."));
    std::vector<std::vector<ReportCell>> rows;
    for (const Json& item : bill) {
        rows.push_back({Json(plain(jsonAt(item, "kind")) + ": " + plain(jsonAt(item, "name"))),
                        Json(plain(jsonAt(item, "sku"))), Json(formatQuantity(jsonAt(item, "quantity"))),
                        Json(plain(jsonAt(item, "unit")))});
    }
    blocks.push_back(reportTable(context, {Json("Artikel / Modell"), Json("Art.-Nr."), Json("Menge"), Json("Einheit")},
                                 rows, smallTable()));
    blocks.push_back(reportSectionHeading(context, "Positionshinweise"));
    // Second pass over the same bill: notes can be long, so they stand as paragraphs under the
    // table instead of as a column in it. Entries without notes are left out, while the heading
    // above stays even if no entry has one.
    for (const Json& item : bill) {
        const std::string notes = plain(jsonAt(item, "notes"));
        if (!notes.empty()) blocks.push_back(reportParagraph(context, plain(jsonAt(item, "name")) + ": " + notes));
    }
    return blocks;
}

Blocks groundSiteGroup(ReportContext& context, const Json& project) {
    ReportTableOptions options = smallTable();
    // The keys are column indexes and the flex values are shares of the width: 1 to 3 gives the
    // labels a quarter of the table and the sources the remaining three quarters.
    options.columnWidths = {{0, ColumnWidth::flex(1)}, {1, ColumnWidth::flex(3)}};
    return {reportSectionHeading(context, "Freifläche · Grundstück und Nachweise"),
            rowsTable(context, "Planungsgrundlage", "Quelle / Prüfstatus", groundSiteReportRows(project), options),
            reportNoteBox(context, "Aufständerung, Tracker und landwirtschaftliche Doppelnutzung gemäß den "
                                   "dokumentierten Modelleingaben. Offene Grundstücks-, Nutzungs- und "
                                   "Anschlussnachweise vor Ausführung klären.")};
}

// Describes the height model as a whole; the figures for single tables follow in
// tableHeightsGroup. The caller adds this group only when the planner has terrain data, so there
// is no check for it here.
Blocks terrainGroup(ReportContext& context, const Json& planner) {
    return {reportSectionHeading(context, "Freifläche · Gelände und Tischhöhen"),
            rowsTable(context, "Geländedaten", "Quelle / Modellstand", terrainReportRows(planner), smallTable()),
            reportNoteBox(context,
                          "Lineares Höhenraster ohne Extrapolation. Starre, waagerecht quer zur Tischrichtung "
                          "ausgerichtete Tische; Unterkante über dem höchsten Geländepunkt im gesamten "
                          "Tischgrundriss, zuzüglich Höhenunsicherheit und Zusatzanhebung. Bei Trackern gilt "
                          "zusätzlich der vollständige Schwenkbereich. Keine Gründungs-/Statikbemessung. Außerhalb "
                          "des Rasters fehlen Geländeabschattung und Bodenreflexion; ausreichendes Umfeld mit "
                          "erfassen."),
            reportParagraph(context, "Hindernisse: Wände ab lokalem Gelände zuzüglich Fußhöhe; waagerechte Oberkante "
                                     "über dem höchsten Bodenpunkt zuzüglich Fuß- und Hindernishöhe. Standort und "
                                     "Höhen vor Ausführung prüfen.")};
}

// One group per surface that carries tableHeights. Tracker and fixed tables share the same columns
// but not the same meaning: for a tracker the lower edge is a minimum over the whole swivel range,
// so both the introduction and the column heading change with the flag.
Blocks tableHeightsGroup(ReportContext& context, const Json& planner, const Json& surface) {
    const bool tracker = isTrue(jsonAt(jsonAt(surface, "tracker"), "enabled"));
    Blocks blocks{reportSectionHeading(context, "Tischhöhen · " + plain(jsonAt(surface, "name"))),
                  reportParagraph(context, "Alle Höhen in m · " + plain(jsonAt(jsonAt(planner, "terrain"), "datum")) +
                                               ". T1 ff. entsprechen dem Flächenplan. " +
                                               (tracker ? "Die Mindestunterkante gilt über den gesamten "
                                                          "Schwenkbereich. Achse und horizontale Hüllstellung "
                                                          "liegen höher."
                                                        : "Unterkanten bleiben je Tisch horizontal; die "
                                                          "Modulflächen steigen mit der gewählten Neigung an."))};
    std::vector<std::vector<ReportCell>> rows;
    // Tables are numbered by their position in tableHeights, starting at T1. The introduction
    // promises that these labels match the surface plan, so the entries must not be sorted or
    // filtered here.
    std::size_t k = 0;
    for (const Json& h : jsonAt(surface, "tableHeights")) {
        // Appended, not concatenated: g++ 12 warns falsely on "T" + to_string.
        std::string table = "T";
        table += std::to_string(++k);
        // Ground and lower edge are elevations in the datum named in the introduction, while the
        // last column is the distance between the two. All are rounded to two decimals separately,
        // so a printed clearance can differ by a centimetre from the difference of the printed
        // elevations.
        rows.push_back({Json(table),
                        Json(n(jsonAt(h, "groundMinM"), 2) + "–" + n(jsonAt(h, "groundMaxM"), 2)),
                        Json(n(jsonAt(h, "lowerEdgeElevationM"), 2)),
                        Json(n(jsonAt(h, "clearanceMinM"), 2) + "–" + n(jsonAt(h, "clearanceMaxM"), 2))});
    }
    blocks.push_back(reportTable(context,
                                 {Json("Tisch"), Json("Gelände min.–max."),
                                  Json(tracker ? "Mindestunterkante" : "Unterkante"), Json("Bodenabstand min.–max.")},
                                 rows, smallTable()));
    blocks.push_back(reportNoteBox(context, "Das Abstandsband bezieht sich auf die horizontale Unterkantenhöhe und "
                                            "enthält Höhenunsicherheit sowie Zusatzanhebung. Es beschreibt keine "
                                            "Pfostenlänge. Fundamenttiefe, Tragwerk und Montagetoleranzen gesondert "
                                            "bemessen."));
    return blocks;
}

// Sums up how far the planning has come; only the installation report includes it. The design
// pointer is used just as a yes or no: null stands for a string design that is open or no longer
// matches the project. The error and warning counts are printed as they are, because this document
// is also built for a plan that still has errors.
Blocks statusGroup(ReportContext& context, const Json& project, const Json& check, const Json* design) {
    const bool hasRoof = !jsonAt(project, "roof").is_null();
    Blocks blocks{
        reportSectionHeading(context, isGroundProject(project) ? "Projektstand und Flächenaufnahme"
                                                               : "Projektstand und Dachaufnahme"),
        reportNoteBox(context, describeElectricianPlanSelection(project)),
        reportParagraph(context, layoutStepName(project) + ": " +
                                     (hasRoof ? "übernommen; Quellen und Prüfstatus je Fläche beachten"
                                              : "noch nicht übernommen") +
                                     ". Stringauslegung: " +
                                     (design ? "für aktuellen Projektstand vorhanden" : "offen oder nicht mehr aktuell") +
                                     ". Automatische Planungsprüfung: " + plain(jsonAt(check, "errors")) +
                                     " Fehler, " + plain(jsonAt(check, "warnings")) + " Hinweise.")};
    // The aerial picture needs both an adopted layout and planner data. Even then the snapshot can
    // come back empty, in which case picture and source line are dropped together, so a source
    // never stands without its image.
    if (hasRoof && !jsonAt(project, "planner").is_null()) {
        if (const std::optional<Json> snapshot = buildRoofPlanSnapshot(project)) {
            blocks.push_back(buildAerialLayoutSvg(*snapshot));
            blocks.push_back(reportParagraph(context, plain(jsonAt(*snapshot, "source"))));
        }
    }
    blocks.push_back(reportNoteBox(context, "Diese Unterlagen dokumentieren den Planungsstand. Offene Maße, "
                                            "Gerätezuordnungen und Nachweise sind vor der Ausführung zu "
                                            "vervollständigen."));
    return blocks;
}

// Landscape is the fallback: a missing or unknown orientation also reads as Querformat. A new
// orientation value therefore needs its own line above the last return.
std::string orientationText(const Json& orientation) {
    if (textIs(orientation, "mixed")) return "Hoch- und Querformat";
    if (textIs(orientation, "portrait")) return "Hochformat";
    return "Querformat";
}

// Builds the one-line summary under a surface heading: module count, power, alignment, module
// orientation. A tracker surface gets a fixed phrase instead of angles, because its tilt changes
// in operation.
std::string surfaceLine(const Json& surface) {
    std::string text = plain(jsonAt(surface, "count")) + " Module · " + n(jsonAt(surface, "kwp"), 2) + " kWp · ";
    if (isTrue(jsonAt(jsonAt(surface, "tracker"), "enabled"))) {
        text += "Nord-Süd-Tracker / horizontale Hüllstellung";
    } else {
        // Angles as precise as they are: "35° Neigung / Süd (0°)".
        text += figureText(jsonAt(surface, "tilt"), Figure::Angle) + "° Neigung / " + describeTableAzimuth(surface) +
                " (" + figureText(surfaceAzimuth(surface), Figure::Angle) + "°";
        // East-west mounting has two module directions, so the bracket holds two angles divided by
        // a slash, the second one asked for with index 1. Other mountings close the bracket after
        // one angle.
        if (textIs(jsonAt(surface, "mounting"), "eastWest"))
            text += " / " + figureText(surfaceAzimuth(surface, 1), Figure::Angle) + "°";
        text += ")";
    }
    return text + " · " + orientationText(jsonAt(surface, "orientation"));
}

// Plan page of one surface. The strings argument must already be narrowed to this surface, as the
// caller does by roofIndex, because both the drawing and the assignment table use it without
// checking again. An empty list still gives the drawing, followed by a note in place of the table.
Blocks surfaceGroup(ReportContext& context, const Json& project, const Json& surface, const Json& strings) {
    const bool ground = isGroundProject(project);
    Blocks blocks{reportSectionHeading(context, std::string(ground ? "Flächenplan" : "Dachplan") + " · " +
                                                    plain(jsonAt(surface, "name")))};
    // A dormerKind marks the surface as a dormer. The parent roof is named only if it is known,
    // and the request to check the height stays until heightConfirmed is exactly true, so a
    // missing flag counts as unconfirmed.
    if (!jsonAt(surface, "dormerKind").is_null()) {
        std::string note = "Gaubenfläche";
        if (!jsonAt(surface, "parentRoofName").is_null()) note += " auf " + plain(jsonAt(surface, "parentRoofName"));
        note += ". Hauptdach automatisch ausgespart.";
        if (!isTrue(jsonAt(surface, "heightConfirmed"))) note += " Gaubenhöhe noch prüfen.";
        blocks.push_back(reportNoteBox(context, note));
    }
    if (!jsonAt(surface, "dataSource").is_null())
        blocks.push_back(reportNoteBox(context, "Flächenquelle: " + plain(jsonAt(surface, "dataSource"))));
    blocks.push_back(reportParagraph(context, surfaceLine(surface)));
    if (roofHasTable(surface)) {
        // The same lowerEdgeM is labelled in two ways. Without terrain it is the lower edge
        // itself; with terrain it is the required ground clearance, and the resulting elevation of
        // each table is listed by tableHeightsGroup.
        blocks.push_back(reportParagraph(
            context, plain(jsonAt(surface, "tableCount")) + " Modultische · " + describeMountingTable(surface) + " · " +
                         (jsonAt(jsonAt(project, "planner"), "terrain").is_null() ? "Unterkante"
                                                                                  : "Bodenfreiheit (Vorgabe)") +
                         " " + n(jsonAt(surface, "lowerEdgeM"), 2) + " m · Tischabstand seitlich " +
                         n(jsonAt(jsonAt(surface, "table"), "gap"), 2) + " m / zwischen Reihen " +
                         n(jsonAt(surface, "rowGap"), 2) +
                         " m. T1 ff. kennzeichnen vollständige Tische; Gründung und Tragwerk nach Herstellerplanung."));
    }
    BlockPtr plan = imageBlock(readSvgImage(buildSitePlanSvg(surface, &strings)), 0, 300);
    plan->fitWidth = true;
    blocks.push_back(plan);
    blocks.push_back(reportNoteBox(context, "Modulnummern gelten jeweils innerhalb dieser Fläche. Die Abbildung zeigt "
                                            "die Dachebene bzw. Bodenprojektion, keine Kabeltrasse. Bei sehr großer "
                                            "Belegung die Modulzuordnungstabelle verwenden."));
    // Ends the page before the table, since numbered modules without strings would otherwise look
    // like an electrical assignment. Strings are missing here when no current design exists, or
    // when none of its strings belongs to this surface.
    if (strings.empty()) {
        blocks.push_back(reportNoteBox(context, "Keine übernommene Stringauslegung für diese Fläche. Nummerierte "
                                                "Module sind noch keine elektrische Zuordnung."));
        return blocks;
    }
    std::vector<std::vector<ReportCell>> rows;
    for (const Json& s : strings) {
        const Json& indices = jsonAt(s, "moduleIndices");
        // A missing or malformed index list counts as zero modules, so the string is still listed
        // by its id with an empty number cell instead of vanishing from the table.
        const std::size_t count = indices.is_array() ? indices.size() : 0;
        // Each pass writes one table row. A string of 60 modules starts rows at 0, 25 and 50,
        // which hold 25, 25 and 10 numbers, and the second and third carry "(Forts.)" after the
        // id. The test for start == 0 lets a string without modules through once.
        for (std::size_t start = 0; start < count || start == 0; start += kModulesPerRow) {
            std::string numbers;
            for (std::size_t i = start; i < count && i < start + kModulesPerRow; ++i) {
                if (i > start) numbers += " - ";
                // Stored indexes count from zero, printed module numbers from one, so index 0
                // reads as 1. The stored order is kept because the column heading presents it as
                // the proposed wiring order.
                numbers += std::to_string(indices[i].get<long long>() + 1);
            }
            rows.push_back({Json(plain(jsonAt(s, "id")) + (start > 0 ? " (Forts.)" : "")), Json(numbers)});
            if (count == 0) break;
        }
    }
    blocks.push_back(reportTable(context, {Json("String / Anschluss"), Json("Modulnummern in vorgeschlagener Reihenfolge")},
                                 rows, smallTable()));
    return blocks;
}

// Takes the stored electrical design and lists inverter, module, limits and the strings of all
// surfaces in one table. The caller must pass a current design; it adds this group only to the
// installation report.
Blocks wiringGroup(ReportContext& context, const Json& design) {
    const Json& selected = jsonAt(design, "selected");
    const Json& options = jsonAt(design, "options");
    const Json& module = jsonAt(design, "module");
    const Json& inverter = jsonAt(selected, "inverter");
    Blocks blocks{reportSectionHeading(context, "Verschaltung und Betriebsmittel"),
                  reportParagraph(context, plain(jsonAt(selected, "units")) + " × " + plain(jsonAt(inverter, "name")) +
                                               "\nPV-Modul: " + plain(jsonAt(module, "name"))),
                  rowsTable(context, "Auslegung", "Wert",
                            {{"Leistung DC / AC", n(jsonAt(design, "kwp"), 2) + " kWp / " +
                                                      n(jsonAt(selected, "acKw"), 2) + " kW"},
                             {"Zelltemperatur", n(jsonAt(options, "minCellTemp"), 0) + " bis " +
                                                    n(jsonAt(options, "maxCellTemp"), 0) + " °C"},
                             {"Strom- / Spannungsreserve", n(jsonAt(options, "currentFactor"), 2) + " / " +
                                                               n(jsonAt(options, "voltageFactor"), 2)},
                             {"Moduldaten geprüft", germanDateText(plain(jsonAt(jsonAt(module, "electrical"), "checkedAt")))},
                             {"Wechselrichterdaten geprüft",
                              germanDateText(plain(jsonAt(jsonAt(inverter, "electrical"), "checkedAt")))}},
                            smallTable(9))};
    std::vector<std::vector<ReportCell>> rows;
    for (const Json& s : jsonAt(selected, "strings")) {
        // The figures as the string design screen writes them.
        const StringsTableRow cells = stringsTableRow(s);
        // Columns 4 to 6 are picked by position from the row that the design screen uses, and they
        // must match the headings Voc, MPP and Isc / Imp below. If stringsTableRow changes its
        // column order, these indexes have to follow, or figures end up under the wrong heading
        // without any error.
        rows.push_back({Json(plain(jsonAt(s, "id"))), Json(plain(jsonAt(s, "surface"))), Json(plain(jsonAt(s, "length"))),
                        Json(cells[4]), Json(cells[5]), Json(cells[6])});
    }
    blocks.push_back(reportTable(context,
                                 {Json("String"), Json("Fläche"), Json("Module"), Json("Voc kalt"),
                                  Json("MPP heiß / kalt"), Json("Isc / Imp")},
                                 rows, smallTable(7)));
    blocks.push_back(reportNoteBox(
        context, "Elektrische Vorplanung nach den eingetragenen Datenblattgrenzen. Keine Ausführungsfreigabe. "
                 "Leitungswege, Querschnitte, Schutzorgane, Erdung, Stecker, Netzanschluss, Verschattung und "
                 "gegebenenfalls Batteriekompatibilität gesondert prüfen. Bis zu vier gleiche Wechselrichter; jeder "
                 "Tracker bedient nur eine Teilfläche. Parallele Strings sind gleich lang und nur bei bekanntem "
                 "zulässigem Modulrückstrom ohne zusätzliche Strangsicherungen vorgesehen."));
    for (const Json& warning : jsonAt(selected, "warnings")) blocks.push_back(reportParagraph(context, plain(warning)));
    blocks.push_back(reportParagraph(context, "Modulquelle: " + plain(jsonAt(jsonAt(module, "electrical"), "source")) +
                                                  "\nWechselrichterquelle: " +
                                                  plain(jsonAt(jsonAt(inverter, "electrical"), "source"))));
    return blocks;
}

// Last group of both documents. It names the state the papers describe: the creation time of the
// revision if the project has one, otherwise the current saved planning.
Blocks closingGroup(ReportContext& context, const Json& project, const Json& check) {
    const Json& created = jsonAt(jsonAt(project, "revisionInfo"), "created");
    Blocks blocks{reportSectionHeading(context, "Planungsstand & offene Punkte"),
                  reportParagraph(context, "Die automatische Prüfung ersetzt keine fachliche Abnahme. Stand dieser "
                                           "Unterlagen: " +
                                               (created.is_null() ? std::string("aktuelle gespeicherte Planung")
                                                                  : germanDateTimeText(plain(created))) +
                                               ".")};
    const Json& issues = jsonAt(check, "issues");
    // Either this sentence or the list of issues appears. The check for an array comes first in
    // both conditions, so the loop below runs only over a real list.
    if (!issues.is_array() || issues.empty())
        blocks.push_back(reportParagraph(context, "Keine offenen automatischen Hinweise. Fachliche "
                                                  "Ausführungsprüfung bleibt erforderlich."));
    if (issues.is_array())
        for (const Json& issue : issues)
            blocks.push_back(reportParagraph(context, plain(jsonAt(issue, "title")) + ": " + plain(jsonAt(issue, "detail"))));
    blocks.push_back(reportSectionHeading(context, "Vor Montage prüfen"));
    blocks.push_back(reportParagraph(context, "Maße und Ausrichtung vor Ort; Tragwerk und Befestigung; Rand- und "
                                              "Wartungsabstände; Kabelführung und Leitungsauslegung; Schutz- und "
                                              "Erdungskonzept; Herstellerbedingungen und Netzanschluss. Dieser Bericht "
                                              "enthält dafür keine automatische Freigabe."));
    return blocks;
}

}  // namespace

// Builds either document from one sequence of groups and returns the PDF bytes. With installation
// set, it also adds project status, wiring and electrician plan pages, and it accepts unfinished
// projects. Without it, the result is the shorter mounting pre-planning, which demands an adopted
// layout and a check without errors. Throws FormatError if that is not met, and a cancelled export
// leaves through throwIfExportCancelled.
std::string buildInstallationReportPdf(const Json& project, const Json& catalog, const Json& check, bool installation,
                                       const ExportFonts& fonts) {
    ensureReportResources();
    if (!installation) {
        if (jsonAt(project, "roof").is_null()) throw FormatError("Dachbelegung zuerst übernehmen.");
        const Json& errors = jsonAt(check, "errors");
        // The count must be a number and zero. A check result without a count is refused like one
        // with errors, so a check that did not deliver cannot pass as a clean one.
        if (!errors.is_number() || errors.get<double>() != 0)
            throw FormatError(kCheckErrorsFirst);
    }
    ReportContextOptions options;
    // Anything but an object, such as null for a project without installer data, becomes an empty
    // object, so the context always starts from one.
    options.installer = jsonAt(project, "installer").is_object() ? jsonAt(project, "installer") : Json::object();
    ReportContext context =
        initReportContext(Json::object({{"project", project}}), fonts.regular, fonts.bold, std::move(options));
    DocumentInfo info;
    info.title = installation ? "Vantero - Installationsbericht" : "Vantero - Montageunterlagen";
    PdfDocument document(buildReportTheme(fonts.regular, fonts.bold), info);
    const PageGroupSettings settings = pageSettings(project, installation ? "INSTALLATIONSBERICHT" : "MONTAGEVORPLANUNG");
    // The blocks are an argument, so a group is fully built before this runs. Cancelling therefore
    // takes effect between building a group and adding it to the document, and the progress label
    // appears when layout of that group begins.
    const auto add = [&](const std::string& label, const Blocks& blocks) {
        throwIfExportCancelled();
        reportExportProgress(label);
        document.addPageGroup(blocks, settings);
    };

    const Json bill = buildBillOfMaterials(project, catalog);
    // Null when the stored design no longer fits the project. That one pointer then decides three
    // things: the status text, the strings on the surface pages and whether the wiring group
    // appears. It points into project, which has to outlive its use.
    const Json* design = isElectricalSelectionCurrent(project) ? &jsonAt(project, "electrical") : nullptr;
    add("Material", materialGroup(context, project, bill, installation));
    if (isGroundParkProject(project)) add("Parkinfrastruktur", buildParkInfrastructureReportSection(project, context));
    if (isGroundProject(project)) add("Grundstück", groundSiteGroup(context, project));
    const Json& planner = jsonAt(project, "planner");
    // The installation report also runs without an adopted layout, so this may not be an array.
    // Both loops over it check that first.
    const Json& surfaces = jsonAt(jsonAt(project, "roof"), "surfaces");
    if (!jsonAt(planner, "terrain").is_null()) {
        add("Gelände", terrainGroup(context, planner));
        if (surfaces.is_array())
            for (const Json& surface : surfaces)
                if (!jsonAt(surface, "tableHeights").is_null())
                    add("Tischhöhen", tableHeightsGroup(context, planner, surface));
    }
    if (installation) add("Projektstand", statusGroup(context, project, check, design));
    if (surfaces.is_array()) {
        for (std::size_t i = 0; i < surfaces.size(); ++i) {
            // Collects the strings whose roofIndex equals this surface's position, so a string
            // with roofIndex 1 goes to the second surface. The order of surfaces must stay as it
            // was when the design was made. A string without a numeric index appears on no surface
            // page, but still in the table of wiringGroup.
            Json strings = Json::array();
            if (design)
                for (const Json& s : jsonAt(jsonAt(*design, "selected"), "strings"))
                    if (jsonAt(s, "roofIndex").is_number() && jsonAt(s, "roofIndex").get<double>() == double(i))
                        strings.push_back(s);
            add("Flächenplan", surfaceGroup(context, project, surfaces[i], strings));
        }
    }
    if (installation && design) add("Verschaltung", wiringGroup(context, *design));
    // Depends on the electrical design being enabled, not on a current string design, so these
    // pages can appear without the wiring group. They are added to the document directly instead
    // of through add, which is why the cancel check is repeated here.
    if (installation && isElectricalDesignEnabled(project)) {
        throwIfExportCancelled();
        addElectricianPlanPages(document, project, fonts);
    }
    add("Planungsstand", closingGroup(context, project, check));
    return savePdfDocument(document);
}

}  // namespace vantero
