// The price-free "Stücklisten-Änderungen": the comparison of the current
// material list with the last saved hand-over as the export worker prints it.
#include "document/format_error.hpp"
#include "exports/document_builders.hpp"
#include "exports/material_comparison.hpp"
#include "exports/material_list.hpp"
#include "document/figure_text.hpp"
#include "exports/technical_pdf_frame.hpp"
#include "reports/page_frame.hpp"

namespace vantero {

namespace {

// The comparison writes the statuses "added", "removed" and "changed", so the last line stands for
// "changed". It also catches a missing or unknown status, which therefore prints as "Geändert" and
// raises no error.
std::string statusLabel(const Json& status) {
    if (textIs(status, "added")) return "Neu";
    if (textIs(status, "removed")) return "Entfallen";
    return "Geändert";
}

// Keeps the order of the fields array, which compareMaterialLists fills in the fixed order of the
// compared fields. The separator is written before each label but the first, so quantity and unit
// give "Menge, Einheit". A value that is not an array gives an empty cell.
std::string changedFieldLabels(const Json& fields) {
    std::string text;
    if (!fields.is_array()) return text;
    for (const Json& field : fields) {
        if (!text.empty()) text += ", ";
        text += materialFieldLabel(technicalText(field));
    }
    return text;
}

// The current side is asked first, so a renamed article appears under its new name. A removed
// position has null in "after" and falls through to "before".
std::string changedName(const Json& change) {
    for (const char* side : {"after", "before"}) {
        const Json& position = jsonAt(change, side);
        if (position.is_object()) return technicalText(jsonAt(position, "name"));
    }
    return "";
}

// Builds the blocks from top to bottom and stops early in two cases: without a baseline after the
// note with the reason, and without changes after the summary tiles. Only a comparison with at
// least one change reaches the table.
std::vector<BlockPtr> changesBody(ReportContext& context, const Json& transfer, const Json& difference,
                                  const Json& summary, const Json& changes) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(buildTechnicalTitleBlock(context, transfer, "Stücklisten-Änderungen",
                                              "Technischer Vergleich mit der zuletzt gespeicherten Übergabe. Dieses "
                                              "Dokument enthält keine Preise und ist kein Angebot."));
    // Only the JSON value true counts. A missing key or a value of another type is treated as no
    // baseline.
    const bool hasBaseline = jsonAt(difference, "hasBaseline") == Json(true);
    std::vector<std::vector<ReportCell>> rows;
    rows.push_back({Json("Projekt"), Json(projectInformationValue(transfer, "Projekt"))});
    rows.push_back({Json("Variante"), Json(projectInformationValue(transfer, "Variante"))});
    rows.push_back({Json("Aktueller Stand"), Json(textPrefix(jsonAt(transfer, "fingerprint"), 12) + " · " +
                                                  germanTimestampText(jsonAt(transfer, "generatedAt")))});
    // compareMaterialLists sets fromGeneratedAt only for a usable baseline and leaves
    // fromFingerprint empty otherwise, so this row would have nothing to show without one.
    if (hasBaseline) {
        rows.push_back({Json("Vergleichsbasis"), Json(textPrefix(jsonAt(difference, "fromFingerprint"), 12) + " · " +
                                                      germanTimestampText(jsonAt(difference, "fromGeneratedAt")))});
    }
    ReportTableOptions options;
    options.fontSize = 8.5;
    blocks.push_back(reportTable(context, {Json("Projektangabe"), Json("Wert")}, rows, options));
    // The reason tells a missing baseline from one of another project. The summary holds four
    // zeros in both cases, so the tiles are left out.
    if (!hasBaseline) {
        blocks.push_back(reportNoteBox(context, technicalText(jsonAt(difference, "reason")) +
                                                    " Nach dem ersten erfolgreichen Stücklisten- oder Paketexport "
                                                    "wird der Stand automatisch gespeichert."));
        return blocks;
    }
    blocks.push_back(spacerBlock(14));
    blocks.push_back(summaryTileRow({{technicalText(jsonAt(summary, "added")), "neu"},
                                     {technicalText(jsonAt(summary, "removed")), "entfallen"},
                                     {technicalText(jsonAt(summary, "changed")), "geändert"},
                                     {technicalText(jsonAt(summary, "unchanged")), "unverändert"}}));
    blocks.push_back(spacerBlock(20));
    // Unchanged positions are counted in the summary but have no entry in changes. The list can
    // thus be empty while the tile above shows, for example, 12 unchanged.
    if (changes.empty()) {
        blocks.push_back(reportNoteBox(context, "Seit der letzten Übergabe wurden keine Materialdaten geändert."));
        return blocks;
    }
    std::vector<std::vector<std::string>> lines;
    lines.reserve(changes.size());
    for (const Json& change : changes) {
        // The six cells follow the order of the headings and of the column widths below; a cell
        // moved or added here needs the same change in both. For an added position "Vorher" is
        // "–", for a removed one "Aktuell".
        lines.push_back({statusLabel(jsonAt(change, "status")), technicalText(jsonAt(change, "positionId")),
                         changedName(change), describeMaterialSide(jsonAt(change, "before")),
                         describeMaterialSide(jsonAt(change, "after")), changedFieldLabels(jsonAt(change, "fields"))});
    }
    TechnicalTableColumns columns;
    columns.widths = {ColumnWidth::flex(0.75), ColumnWidth::flex(0.8),  ColumnWidth::flex(1.45),
                      ColumnWidth::flex(1.15), ColumnWidth::flex(1.15), ColumnWidth::flex(1.25)};
    columns.fontSize = 7;
    columns.cellPadding = Insets::all(4);
    blocks.push_back(technicalTable({"Status", "Pos.", "Artikel", "Vorher", "Aktuell", "Geändert"}, lines, columns));
    return blocks;
}

}  // namespace

// The transfer is validated in full, while of the comparison only the shape of summary and changes
// is checked. Both come before the frame is built, so a wrong input throws without any page being
// laid out.
std::string buildMaterialChangesPdf(const Json& transfer, const Json& difference, const Json& project,
                                    const ExportFonts& fonts) {
    ensureReportResources();
    validateMaterialList(transfer);
    const Json& summary = jsonAt(difference, "summary");
    const Json& changes = jsonAt(difference, "changes");
    requireCondition(summary.is_object() && changes.is_array(), "Stücklistenvergleich ungültig.");
    // The callback holds references to this function's arguments and to summary and changes, so it
    // may run only while this call is active.
    const TechnicalPdfFrame frame = buildTechnicalPdfFrame(
        [&](ReportContext& context) { return changesBody(context, transfer, difference, summary, changes); },
        "STÜCKLISTEN-ÄNDERUNGEN", project, transfer, fonts);
    return saveTechnicalPdf({"Vantero - Stücklisten-Änderungen", "Vantero", "Vantero Native",
                             "Preisfreier technischer Vergleich zweier Stücklistenstände"},
                            frame, fonts);
}

}  // namespace vantero
