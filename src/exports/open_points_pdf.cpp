// The price-free "Offene Punkte" document: the technical check list of a
// hand-over as the export worker prints it, in the order given.
#include "document/format_error.hpp"
#include "exports/document_builders.hpp"
#include "exports/material_list.hpp"
#include "exports/technical_pdf_frame.hpp"
#include "reports/page_frame.hpp"

namespace vantero {

namespace {

// Takes anything but "error" and "warning" as "Hinweis", so an unexpected severity still gets a
// label in the table.
std::string statusLabel(const Json& severity) {
    if (textIs(severity, "error")) return "Fehler";
    if (textIs(severity, "warning")) return "Prüfen";
    return "Hinweis";
}

// Builds the page content from top to bottom: title, project data, summary tiles, then the table
// or a note, and the closing disclaimer. The rows follow the order of points; nothing is sorted
// here, so the caller has to pass the list already ordered.
std::vector<BlockPtr> openPointsBody(ReportContext& context, const Json& transfer, const Json& points) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(buildTechnicalTitleBlock(
        context, transfer, "Offene Punkte",
        "Automatisch zusammengestellte technische Prüfliste aus Planung, Stückliste, Projektunterlagen und "
        "Baustellenblatt."));
    blocks.push_back(buildProjectInformationTable(context, transfer, {"Projekt", "Kunde", "Variante", "Datenstand"}));
    blocks.push_back(spacerBlock(14));
    // The last tile is the length of the list itself, not the sum of the three counts before it.
    blocks.push_back(summaryTileRow({{std::to_string(countPointsBySeverity(points, "error")), "Fehler"},
                                     {std::to_string(countPointsBySeverity(points, "warning")), "zu klären"},
                                     {std::to_string(countPointsBySeverity(points, "info")), "Hinweise"},
                                     {std::to_string(points.size()), "gesamt"}}));
    blocks.push_back(spacerBlock(20));
    // An empty list prints a sentence in place of a table that would have nothing but a header.
    if (points.empty()) {
        blocks.push_back(reportNoteBox(context, "Für diesen Datenstand wurden keine offenen technischen Punkte erkannt."));
    } else {
        std::vector<std::vector<std::string>> rows;
        rows.reserve(points.size());
        for (const Json& point : points) {
            rows.push_back({statusLabel(jsonAt(point, "severity")), technicalText(jsonAt(point, "area")),
                            technicalText(jsonAt(point, "title")), technicalText(jsonAt(point, "detail"))});
        }
        TechnicalTableColumns columns;
        // One width per header, in the same order. The weights add up to 6.9, so the explanation
        // column has 3.3 of 6.9 shares, roughly 48 percent, as it holds the longest texts.
        columns.widths = {ColumnWidth::flex(0.8), ColumnWidth::flex(1.0), ColumnWidth::flex(1.8), ColumnWidth::flex(3.3)};
        columns.fontSize = 7.2;
        columns.cellPadding = {5, 4, 5, 4};
        blocks.push_back(technicalTable({"Status", "Bereich", "Punkt", "Erläuterung"}, rows, columns));
    }
    blocks.push_back(reportNoteBox(context,
                                   "Diese Liste unterstützt die technische Prüfung. Sie enthält keine Preise, keine "
                                   "Bestellstatus und keine Angebotsfreigabe."));
    return blocks;
}

}  // namespace

std::string buildOpenPointsPdf(const Json& transfer, const Json& points, const Json& project, const ExportFonts& fonts) {
    ensureReportResources();
    validateMaterialList(transfer);
    // The body asks points for its size and walks it as a list, so a value that is no array is
    // refused before layout starts.
    requireCondition(points.is_array(), "Offene Punkte ungültig.");
    const TechnicalPdfFrame frame = buildTechnicalPdfFrame(
        [&](ReportContext& context) { return openPointsBody(context, transfer, points); }, "OFFENE PUNKTE", project,
        transfer, fonts);
    return saveTechnicalPdf({"Vantero - Offene Punkte", "Vantero", "Vantero Native",
                             "Technische Prüfliste ohne Preise und Angebotslogik"},
                            frame, fonts);
}

}  // namespace vantero
