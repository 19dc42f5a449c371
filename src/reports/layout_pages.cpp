/*
 * Builds the layout part of a report: an overview of the adopted surfaces, followed by one detail
 * page group for each of them. Both kinds of page share one roof view, which is resolved on first
 * use and kept in the report context. With a view they show the geographic drawing; without one
 * the overview prints a note and the details fall back to a schematic plan. The context also
 * remembers whether the azimuth convention has been stated, so the order in which pages are built
 * decides where it appears. A missing surface list or source text ends in a FormatError, while
 * optional details are left out or get a default.
 */
#include "reports/layout_pages.hpp"

#include <cmath>

#include "document/count_text.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/joined_parts.hpp"
#include "document/planning_workflow.hpp"
#include "forms/cost_texts.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/table_geometry.hpp"
#include "reports/aerial_layout_svg.hpp"
#include "reports/layout_surface_texts.hpp"
#include "reports/page_texts.hpp"
#include "reports/pdf_images.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "reports/site_plan_svg.hpp"

namespace vantero {

namespace {

// For optional texts: a missing value or another type reads as empty, in contrast to requiredText,
// which throws.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Returns a reference into `value`, so the JSON it came from must outlive the result.
const std::string& requiredText(const Json& value, const char* sentence) {
    if (!value.is_string()) throw FormatError(sentence);
    return value.get_ref<const std::string&>();
}

// A missing list is an error, since it would otherwise print as a layout without surfaces. An
// empty array passes.
const Json& adoptedSurfaces(ReportContext& context) {
    const Json& surfaces = jsonAt(jsonAt(context.project(), "roof"), "surfaces");
    if (!surfaces.is_array()) throw FormatError("Übernommene Belegung ohne Liste „surfaces“.");
    return surfaces;
}

bool hasStringLegend(const Json& view) {
    const Json& strings = jsonAt(view, "strings");
    return strings.is_array() && !strings.empty();
}

// Call only after hasPowerLimit, as the text reads maxKwp without testing for it.
std::string powerLimitText(const Json& project) {
    return "Leistungsgrenze: " + formatReportNumber(jsonAt(jsonAt(project, "planner"), "maxKwp"), 2) +
           " kWp. Teilbelegung auf den gezeichneten Flächen.";
}

bool hasPowerLimit(const Json& project) { return isPresent(jsonAt(project, "planner"), "maxKwp"); }

// Stands below the drawing on overview and detail pages, so a view without this text stops the
// report instead of showing an image of unstated origin.
std::string viewSource(const Json& view) {
    return requiredText(jsonAt(view, "source"), "Dachansicht ohne Textzeile „source“.");
}

// A method not listed here prints as stored, so a new value stays visible until it gets a label.
std::string methodLabel(const Json& method) {
    if (textIs(method, "measured")) return "Vermessung / Aufmaß";
    if (textIs(method, "imagery")) return "Aus Luftbildern abgeleitete Grenzen";
    if (textIs(method, "lod2")) return "Vereinfachte LoD2-Geometrie";
    return textOf(method);
}

// Paired tables are named after the project's installation type, not after anything on the
// surface. An unlisted mounting gives an empty text, so its table row stays but has no value.
std::string mountingText(const Json& surface, const Json& project) {
    const Json& mounting = jsonAt(surface, "mounting");
    if (textIs(mounting, "pitched")) return "Dachparallel";
    if (textIs(mounting, "flat")) return "Flachdach, einseitig";
    if (textIs(mounting, "eastWest")) {
        const bool ground = textIs(jsonAt(jsonAt(project, "system"), "installationType"), "ground");
        return std::string(ground ? "Bodenaufständerung" : "Flachdach") + ", paarweise " + describeTableAzimuth(surface);
    }
    if (textIs(mounting, "ground")) return "Freifläche";
    return "";
}

// Portrait is the default, also when no orientation is stored.
std::string orientationText(const Json& surface) {
    const Json& o = jsonAt(surface, "orientation");
    if (textIs(o, "mixed")) return "Hoch- und Querformat";
    if (textIs(o, "landscape")) return "Querformat";
    return "Hochformat";
}

std::string tiltAzimuthText(const Json& surface) {
    // Tested first because a tracked surface has no single tilt and azimuth to print.
    if (jsonAt(jsonAt(surface, "tracker"), "enabled") == true)
        return "Nachgeführt um horizontale Nord-Süd-Achse; Grundriss in Hüllstellung";
    const std::string tilt = formatReportNumber(jsonAt(surface, "tilt"), 0);
    // The stored convention, as the plant pages show it: one per document.
    if (textIs(jsonAt(surface, "mounting"), "eastWest"))
        return tilt + "° / " + formatReportNumber(Json(surfaceAzimuth(surface, 0)), 1) + "° und " +
               formatReportNumber(Json(surfaceAzimuth(surface, 1)), 1) + "°";
    const Json& azimuth = jsonAt(surface, "azimuth");
    // An azimuth that is not a number prints as 0.
    return tilt + "° / " + formatReportNumber(Json(azimuth.is_number() ? readNumber(azimuth) : 0.0), 0) + "°";
}

// The view's roof drawn for a surface: the one of the same name; the view
// lists only roofs with modules, so list positions differ.
std::optional<std::size_t> focusRoofFor(const Json& view, const Json& surface) {
    // With surfaces A, B and C, where B has no modules, the view lists only A and C, so C is third
    // among the surfaces but has index 1 here. The first match wins, which means the names need to
    // be distinct. No match returns nullopt, and the drawing then gets no focus roof.
    const Json& roofs = jsonAt(view, "roofs");
    if (!roofs.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < roofs.size(); ++i)
        if (jsonEquals(jsonAt(roofs[i], "name"), jsonAt(surface, "name"))) return i;
    return std::nullopt;
}

// Builds the table of one detail page. Mounting, tilt, module position, areas and spacings are
// printed for each surface; the other rows depend on stored values.
std::vector<std::vector<ReportCell>> detailRows(ReportContext& context, const Json& surface) {
    const Json& project = context.project();
    const bool ground = textIs(jsonAt(jsonAt(project, "system"), "installationType"), "ground");
    std::vector<std::vector<ReportCell>> rows;
    const auto row = [&](const std::string& label, const std::string& value) {
        rows.push_back({Json(label), Json(value)});
    };
    row("Modulneigung / Ausrichtung", tiltAzimuthText(surface));
    row("Montage", mountingText(surface, project));
    if (isPresent(surface, "dormerKind"))
        row("Dachaufbau", "Gaube" + (isPresent(surface, "parentRoofName")
                                         ? " auf " + reportCellText(surface["parentRoofName"])
                                         : std::string()));
    if (isPresent(surface, "parentClearanceM"))
        row("Abstand auf Hauptdach", formatReportNumber(surface["parentClearanceM"], 2) + " m");
    // For modules parallel to the roof the module tilt above already says this, so the row is kept
    // for raised ones.
    if (isPresent(surface, "roofTilt") && !textIs(jsonAt(surface, "mounting"), "pitched"))
        row("Neigung der Dachfläche", formatReportNumber(surface["roofTilt"], 1) + "°");
    if (isPresent(surface, "rowGap")) row("Lichter Reihen- / Paarabstand", formatReportNumber(surface["rowGap"], 2) + " m");
    if (isPresent(surface, "table")) {
        row("Modultische", figureText(jsonAt(surface, "tableCount"), Figure::Count) + " × " + describeMountingTable(surface));
        // Terrain changes only the label, which then marks the distances as planned targets; the
        // numbers come from the same fields.
        const bool terrain = isPresent(jsonAt(project, "planner"), "terrain");
        // The gap belongs to the table, the lower edge to the surface.
        row(terrain ? "Tischabstand / Bodenfreiheit (Vorgabe)" : "Seitlicher Tischabstand / Unterkante",
            formatReportNumber(jsonAt(surface["table"], "gap"), 2) + " / " +
                formatReportNumber(jsonAt(surface, "lowerEdgeM"), 2) + " m");
    }
    row("Modullage", orientationText(surface));
    row(std::string(ground ? "Freifläche" : "Dachfläche") + " / Modulfläche",
        formatReportNumber(jsonAt(surface, "areaTrue"), 1) + " / " + formatReportNumber(jsonAt(surface, "moduleArea"), 1) +
            " m²");
    // Margin and module gap are read from the roof as a whole, so every surface shows the same
    // pair.
    const Json& roof = jsonAt(project, "roof");
    // A gap of a few centimetres as it was typed: 0,025 m is no 0,03 m.
    row("Rand- / Modulabstand", formatGermanNumberUpTo(jsonAt(roof, "margin"), 3) + " / " +
                                    formatGermanNumberUpTo(jsonAt(roof, "gap"), 3) + " m");
    return rows;
}

}  // namespace

// Five columns and two rows read "5 × 2 Module · einseitig". For paired tables the count applies
// to one side, hence "je Seite".
std::string describeMountingTable(const Json& surface) {
    const Json& table = jsonAt(surface, "table");
    return reportCellText(jsonAt(table, "columns")) + " × " + reportCellText(jsonAt(table, "rows")) + " Module" +
           (textIs(jsonAt(surface, "mounting"), "eastWest") ? " je Seite · paarweise" : " · einseitig");
}

const std::optional<Json>& reportRoofView(ReportContext& context) {
    // The separate flag also remembers that no view could be built; testing the optional alone
    // would repeat the snapshot on every call. A view already placed in the context is kept as it
    // is. The returned reference stays valid as long as the context does.
    if (!context.roofViewResolved) {
        if (!context.roofView) context.roofView = buildRoofPlanSnapshot(context.project());
        context.roofViewResolved = true;
    }
    return context.roofView;
}

// Opens with the address and the building checks, then shows the drawing, the surface table and
// its explanations. Resolving the roof view here means the detail pages find it ready.
std::vector<BlockPtr> layoutOverviewBlocks(ReportContext& context) {
    const Json& project = context.project();
    const std::optional<Json>& view = reportRoofView(context);
    const Json& meta = jsonAt(project, "meta");
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, layoutStepName(project) + " im Überblick"));
    blocks.push_back(reportParagraph(context, joinedParts({textOf(jsonAt(meta, "customerStreet")),
                                                           textOf(jsonAt(meta, "customerCity"))})));
    if (isPresent(project, "browserWorkflow")) {
        const Json& w = project["browserWorkflow"];
        blocks.push_back(reportParagraph(context, "Gebäudequelle: " + reportCellText(jsonAt(w, "source")) + " · Stand " +
                                                      germanDateText(reportCellText(jsonAt(w, "sourceDate")))));
        // Both checks count only when stored as the boolean true; a missing flag prints "offen".
        blocks.push_back(reportParagraph(
            context, "Dachgrundlage: " + methodLabel(jsonAt(w, "method")) + " · Gebäude " +
                         (jsonAt(w, "buildingChecked") == true ? "geprüft" : "offen") + " · Hindernisse " +
                         (jsonAt(w, "obstaclesChecked") == true ? "geprüft" : "offen")));
        const Json& notes = jsonAt(w, "notes");
        // Missing notes are skipped, notes of another type raise a FormatError, and an empty text
        // prints nothing.
        if (!notes.is_null()) {
            const std::string& text = requiredText(notes, "Gebäudeprüfung: „notes“ ist kein Text.");
            // Under the field's own label: a bare answer such as "keine" says nothing on paper.
            if (!text.empty()) blocks.push_back(reportParagraph(context, "Genauigkeit und offene Punkte: " + text));
        }
    }
    if (!view)
        blocks.push_back(reportNoteBox(context, "Keine gemeinsame geografische Flächenansicht gespeichert. Die "
                                                "folgenden Seiten zeigen die einzelnen Belegungsflächen."));
    else
        blocks.push_back(buildAerialLayoutSvg(*view));
    std::vector<std::vector<ReportCell>> rows;
    for (const Json& surface : adoptedSurfaces(context))
        rows.push_back({Json(reportCellText(jsonAt(surface, "name"))), Json(formatReportNumber(jsonAt(surface, "count"), 0)),
                        Json(formatReportNumber(jsonAt(surface, "kwp"), 2) + " kWp")});
    ReportTableOptions options;
    options.fontSize = 8;
    // Columns count from 0, so these are the module count and the power.
    alignNumberColumns(options, {1, 2});
    blocks.push_back(
        reportTable(context, {Json(describeSurfaceKind(project)), Json("Module"), Json("Leistung")}, rows, options));
    // Source line and string legend explain the drawing and would refer to nothing without it.
    if (view) {
        blocks.push_back(reportParagraph(context, viewSource(*view)));
        if (hasStringLegend(*view)) {
            std::string legend = "Farbige Modulränder entsprechend der Verschaltung: ";
            bool first = true;
            // hasStringLegend has confirmed the key, so the direct access on the const view is
            // valid.
            for (const Json& entry : (*view)["strings"]) {
                if (!first) legend += " · ";
                first = false;
                // A string without a list of modules is still named, with a count of 0.
                const Json& indices = jsonAt(entry, "moduleIndices");
                legend += reportCellText(jsonAt(entry, "id")) + " (" +
                          countText(indices.is_array() ? indices.size() : 0, "Modul", "Module") + ")";
            }
            blocks.push_back(reportParagraph(context, legend + ". Modulnummern bleiben Flächen- und Positionsnummern."));
        }
    }
    if (hasPowerLimit(project)) blocks.push_back(reportParagraph(context, powerLimitText(project)));
    blocks.push_back(reportNoteBox(
        context, "Schwarze Module: geplante Belegung · Rot: Ausschlussflächen und Hindernisse · Gelb: Flächengrenze. "
                 "Nummern zeigen Fläche und Modulposition, keine Stringzuordnung. Maße, Statik und Abstände vor "
                 "Ausführung prüfen."));
    return blocks;
}

// The index is a position in the adopted surface list, not in the view's roofs; focusRoofFor
// translates between them. An index past the end makes at() throw.
std::vector<BlockPtr> surfaceDetailBlocks(ReportContext& context, std::size_t surfaceIndex) {
    const Json& project = context.project();
    const std::optional<Json>& view = reportRoofView(context);
    const Json& surface = adoptedSurfaces(context).at(surfaceIndex);
    const bool hasTable = isPresent(surface, "table");
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, layoutStepName(project) + " · Detail"));
    blocks.push_back(reportParagraph(context, reportCellText(jsonAt(surface, "name")) + " · " +
                                                  formatReportNumber(jsonAt(surface, "count"), 0) + " Module · " +
                                                  formatReportNumber(jsonAt(surface, "kwp"), 2) + " kWp"));
    // Without a geographic view the page draws this one surface from its own data.
    if (!view) {
        auto image = imageBlock(readSvgImage(buildSitePlanSvg(surface)), 0, 280);
        image->fitWidth = true;
        blocks.push_back(image);
    } else {
        // A surface with mounting tables adds two rows to the table below, so its drawing is given
        // 400 instead of 470 to leave room.
        blocks.push_back(buildAerialLayoutSvg(*view, hasTable ? 400.0 : 470.0, focusRoofFor(*view, surface)));
        blocks.push_back(reportParagraph(context, viewSource(*view)));
        if (hasStringLegend(*view))
            blocks.push_back(reportParagraph(context, "Farbige Modulränder zeigen die Verschaltung; die Stringlegende "
                                                      "steht in der Belegungsübersicht. Modulnummern zeigen Fläche "
                                                      "und Position."));
    }
    if (hasPowerLimit(project)) blocks.push_back(reportParagraph(context, powerLimitText(project)));
    if (textIs(jsonAt(surface, "mounting"), "eastWest")) {
        const std::string side0 = compassNameForAzimuth(surfaceAzimuth(surface, 0));
        const std::string side1 = compassNameForAzimuth(surfaceAzimuth(surface, 1));
        const std::string tilt = formatReportNumber(jsonAt(surface, "tilt"), 0);
        blocks.push_back(reportParagraph(
            context, view ? "Ausrichtungen " + side0 + " / " + side1 + " · paarweise " + tilt + "° Aufständerung"
                          : "Blau: " + side0 + " · Grün: " + side1 + " · paarweise " + tilt + "° Aufständerung"));
    }
    ReportTableOptions options;
    // Tighter type and padding make up for the extra rows of a surface with mounting tables.
    if (hasTable) {
        options.fontSize = 8.5;
        options.verticalPadding = 3;
    }
    blocks.push_back(reportTable(context, {Json("Merkmal"), Json("Wert")}, detailRows(context, surface), options));
    std::vector<std::string> lines;
    // A document without the plant pages learns the convention here.
    if (!context.azimuthConventionStated) {
        lines.emplace_back(kReportAzimuthConvention);
        // Set as soon as the line is queued, so later detail pages of the same document leave it
        // out.
        context.azimuthConventionStated = true;
    }
    // A missing confirmation counts as unchecked here, so the warning disappears only after an
    // explicit true.
    if (isPresent(surface, "dormerKind") && jsonAt(surface, "heightConfirmed") != true)
        lines.push_back("Gaubenhöhe noch ungeprüft. Gaubenschatten wird bei aktivierter Verschattung als "
                        "umschreibendes Prisma angenähert.");
    if (isPresent(surface, "dataSource")) lines.push_back("Flächenquelle: " + reportCellText(surface["dataSource"]));
    // The reverse of the dormer test: only a stored false triggers this line, and surfaces without
    // the flags stay silent.
    if (jsonAt(surface, "tiltConfirmed") == false || jsonAt(surface, "azimuthConfirmed") == false)
        lines.push_back("Ausrichtung oder Neigung sind noch nicht als geprüft markiert.");
    // Matches the drawing chosen above, as a geographic outline and a schematic plan in the roof
    // plane have to be read differently. This line is added in both cases, so the paragraph is
    // never empty.
    lines.push_back(view ? "Belegung im geografischen Grundriss. Flächen- und Modulmaße sind nicht unmittelbar aus dem "
                           "Grundriss abzulesen. Maße, Aufbauten, Verschattung und Befestigung vor Ausführung prüfen."
                         : "Schematische Belegung in der Dachebene; Hindernisse sind rot markiert. Bei Aufständerung "
                           "ist die projizierte Bodenbelegung dargestellt. Maße und Befestigung vor Ausführung prüfen.");
    std::string text;
    // The break goes in front of each line but the first, which leaves no blank line at either
    // end.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    blocks.push_back(reportParagraph(context, text));
    return blocks;
}

// The overview has to come first, since the detail pages refer back to its string legend. Each
// surface is added by its own call and so forms its own page group.
void addLayoutPages(ReportBuild& build) {
    ReportContext& context = build.context();
    build.addReportPages(layoutOverviewBlocks(context));
    // Taken from the same list that surfaceDetailBlocks indexes, which keeps each j in range.
    const std::size_t count = adoptedSurfaces(context).size();
    for (std::size_t j = 0; j < count; ++j) build.addReportPages(surfaceDetailBlocks(context, j));
}

}  // namespace vantero
