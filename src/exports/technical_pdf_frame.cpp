/*
 * Supplies the page frame and the recurring blocks of the technical documents.
 * buildTechnicalPdfFrame creates a report context, lets the document's builder make the body from
 * it, and bundles the blocks with page settings and a creation date. saveTechnicalPdf then lays
 * out that frame and returns the bytes. Project details, footer time and creation date come from
 * the material list, while the installer comes from the project.
 */
#include "exports/technical_pdf_frame.hpp"

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "exports/export_worker.hpp"
#include "exports/project_identity_qr.hpp"
#include "reports/document_time.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

namespace {

// Characters of a project number that still fit beside the installer name.
constexpr std::size_t kLongProjectNumber = 40;

}  // namespace

std::vector<BlockPtr> technicalPdfHeader(const std::string& installerName, const std::string& projectNumber) {
    BlockPtr name = textBlock(installerName, 9, false, kDarkBlueGrey);
    name->maxLines = 1;
    BlockPtr number = textBlock(projectNumber, 8, false, kBlack);
    number->maxLines = 1;
    // A number longer than a usual one shares the line instead of pushing
    // the installer out.
    const bool longNumber = utf16Length(projectNumber) > kLongProjectNumber;
    // Up to 40 units the number keeps the default column and the name takes the rest; from 41 on
    // both columns are flexible with equal weight.
    BlockPtr row = rowBlock({name, number}, {ColumnWidth::flex(1), longNumber ? ColumnWidth::flex(1) : ColumnWidth{}},
                            VAlign::Center, 12);
    // The box has no content to give it a size, so the line gets its width from expand and its
    // thickness from height. buildSignatureLine draws its rule the same way.
    BlockPtr rule = boxBlock(nullptr, {}, kTeal);
    rule->expand = true;
    rule->height = 1;
    return {row, spacerBlock(10), rule};
}

// Page and total are parameters because they are known only during layout. The long text gets the
// flexible column and is held to one line, which keeps the page count in its place at the right.
std::vector<BlockPtr> technicalPdfFooter(const std::string& label, const std::string& time, int page, int pages) {
    BlockPtr left = textBlock(label + " · KEINE PREISE · " + time, 7.2, false, kBlack);
    left->maxLines = 1;
    BlockPtr right = textBlock(std::to_string(page) + " / " + std::to_string(pages), 8, false, kBlack);
    BlockPtr row = rowBlock({left, right}, {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center, 12);
    return {spacerBlock(12), row};
}

ReportContext technicalReportContext(const Json& project, const ExportFonts& fonts) {
    ReportContextOptions options;
    const Json& installer = jsonAt(project, "installer");
    // An installer that is missing or not an object becomes an empty object, so the context always
    // receives an object.
    options.installer = installer.is_object() ? installer : Json::object();
    return initReportContext(Json::object({{"project", project}}), fonts.regular, fonts.bold, std::move(options));
}

std::optional<std::int64_t> materialListTime(const Json& materialList) {
    const Json& generatedAt = jsonAt(materialList, "generatedAt");
    std::int64_t micros = 0;
    // The type is tested before the text is read, since get on a non-string would throw. Missing,
    // non-text and unparsable times all give none, and saveTechnicalPdf then falls back to the
    // current document time.
    if (!generatedAt.is_string() || !parseIsoInstant(generatedAt.get<std::string>(), micros)) return std::nullopt;
    return micros;
}

// The context lives only during this call, so the blocks a body returns must not hold references
// to it.
TechnicalPdfFrame buildTechnicalPdfFrame(const TechnicalPdfBody& body, const std::string& footerLabel,
                                         const Json& project, const Json& materialList, const ExportFonts& fonts) {
    ReportContext context = technicalReportContext(project, fonts);
    const std::string installer = technicalText(jsonAt(jsonAt(project, "installer"), "name"));
    const std::string number = technicalText(jsonAt(jsonAt(materialList, "project"), "number"));
    const std::string time = germanTimestampText(jsonAt(materialList, "generatedAt"));
    TechnicalPdfFrame frame;
    frame.createdMicros = materialListTime(materialList);
    frame.settings.size = PageSize::a4();
    frame.settings.margins = kTechnicalPdfMargins;
    // Header and footer are called during layout, after this function has returned, so they own
    // copies of their texts. The header ignores the page numbers and is the same on every page.
    frame.settings.frame.header = [installer, number](int, int) { return technicalPdfHeader(installer, number); };
    frame.settings.frame.footer = [footerLabel, time](int page, int pages) {
        return technicalPdfFooter(footerLabel, time, page, pages);
    };
    frame.body = body(context);
    return frame;
}

BlockPtr buildTechnicalTitleBlock(ReportContext& context, const Json& materialList, const std::string& title,
                                  const std::string& lead) {
    BlockPtr text = columnBlock({reportSectionHeading(context, title), reportParagraph(context, lead)});
    // The 16 pt spacer lowers the code, as the two columns are aligned at the top.
    BlockPtr code = columnBlock({spacerBlock(16), buildProjectIdentityQr(materialList)});
    return rowBlock({text, code}, {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Top, 16);
}

// The label printed in the table is also the key that selects the value, so a changed label must
// be changed here and in every caller's list. For "Datenstand", a fingerprint starting
// "0123456789abcdef" gives "0123456789ab · " followed by the time of the list.
std::string projectInformationValue(const Json& materialList, const std::string& label) {
    const Json& project = jsonAt(materialList, "project");
    const Json& customer = jsonAt(project, "customer");
    if (label == "Projekt")
        return joinedParts({technicalText(jsonAt(project, "number")), technicalText(jsonAt(project, "title"))});
    if (label == "Kunde") return technicalText(jsonAt(customer, "name"));
    if (label == "Anschrift")
        return joinedParts({technicalText(jsonAt(customer, "street")), technicalText(jsonAt(customer, "city"))});
    if (label == "Variante") return technicalText(jsonAt(jsonAt(project, "variant"), "name"));
    if (label == "Datenstand")
        return textPrefix(jsonAt(materialList, "fingerprint"), 12) + " · " +
               germanTimestampText(jsonAt(materialList, "generatedAt"));
    // Labels come from the calling code and not from user data, so an unknown one is a programming
    // error and gets a logic_error instead of an empty row.
    throw std::logic_error("no project information row " + label);
}

BlockPtr buildProjectInformationTable(ReportContext& context, const Json& materialList,
                                      const std::vector<std::string>& labels) {
    std::vector<std::vector<ReportCell>> rows;
    for (const std::string& label : labels) rows.push_back({Json(label), Json(projectInformationValue(materialList, label))});
    ReportTableOptions options;
    options.fontSize = 8.5;
    return reportTable(context, {Json("Projektangabe"), Json("Wert")}, rows, options);
}

std::vector<BlockPtr> technicalSubHeading(const std::string& text, double spaceAfter) {
    return {textBlock(text, 15, true, kDarkBlueGrey), spacerBlock(spaceAfter)};
}

// The fixed height keeps tiles in one row equally tall whatever their texts, with the content
// centred vertically.
BlockPtr buildSummaryTile(const std::string& value, const std::string& caption) {
    BlockPtr stack = columnBlock({textBlock(value, 15, true, kDarkBlueGrey), spacerBlock(3), textBlock(caption, 7.5, false, kBlack)});
    BlockPtr tile = boxBlock(stack, Insets::all(9), kLightPanel);
    tile->height = 58;
    tile->expand = true;
    tile->contentAlign = {HAlign::Left, VAlign::Center};
    return tile;
}

BlockPtr summaryTileRow(const std::vector<std::pair<std::string, std::string>>& tiles) {
    std::vector<BlockPtr> cells;
    std::vector<ColumnWidth> widths;
    for (const auto& [value, caption] : tiles) {
        cells.push_back(buildSummaryTile(value, caption));
        widths.push_back(ColumnWidth::flex(1));
    }
    return rowBlock(std::move(cells), std::move(widths), VAlign::Top, 6);
}

// The 24 pt above the rule are the room for the handwriting; the caption stands below it.
BlockPtr buildSignatureLine(const std::string& caption) {
    BlockPtr rule = boxBlock(nullptr, {}, kDarkBlueGrey);
    rule->expand = true;
    rule->height = 0.7;
    return columnBlock({spacerBlock(24), rule, spacerBlock(4), textBlock(caption, 7.5, false, kBlack)});
}

// Builds the table block directly, without a report context. Row lengths are taken as given, so
// callers must supply as many cells per row as there are headers.
BlockPtr technicalTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                        const TechnicalTableColumns& columns) {
    auto table = std::make_shared<Block>();
    table->kind = BlockKind::Table;
    table->headerFill = kTeal;
    table->alternateFill = kLightPanel;
    table->cellPadding = columns.cellPadding;
    table->spaceBelow = 6;
    // Widths are stored by column index. Columns without an entry keep the table's default, so an
    // empty list, as the site sheet passes, sets none.
    for (std::size_t i = 0; i < columns.widths.size(); ++i) table->columnWidths[static_cast<int>(i)] = columns.widths[i];
    // Header cells carry their own teal fill; body cells carry none and leave the row colour to
    // the table's alternateFill.
    auto cell = [&](const std::string& text, bool head) {
        BlockPtr box = boxBlock(textBlock(text, columns.fontSize, head, head ? kWhite : kBlack), columns.cellPadding,
                                head ? std::optional<Color>(kTeal) : std::nullopt);
        box->contentAlign = {HAlign::Left, VAlign::Center};
        return box;
    };
    for (const std::string& text : header) table->headerCells.push_back(cell(text, true));
    table->rows.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<BlockPtr> cells;
        cells.reserve(row.size());
        for (const std::string& text : row) cells.push_back(cell(text, false));
        table->rows.push_back(std::move(cells));
    }
    return table;
}

int countPointsBySeverity(const Json& points, const std::string& severity) {
    int count = 0;
    // Anything but an array, including a missing list, counts as no points.
    if (!points.is_array()) return 0;
    for (const Json& point : points)
        if (textIs(jsonAt(point, "severity"), severity)) ++count;
    return count;
}

std::string technicalText(const Json& value) { return reportCellText(value); }

std::string textPrefix(const Json& value, std::size_t n) {
    const std::string text = technicalText(value);
    // n counts bytes, which equal characters only in ASCII text such as a hexadecimal checksum. A
    // text shorter than n comes back whole.
    return text.substr(0, std::min(n, text.size()));
}

std::string saveTechnicalPdf(const DocumentInfo& info, const TechnicalPdfFrame& frame, const ExportFonts& fonts) {
    PdfDocument document(buildReportTheme(fonts.regular, fonts.bold), info);
    // Cancelling is noticed only at these two checks, before and after the page group is added;
    // the exception leaves without any bytes.
    throwIfExportCancelled();
    document.addPageGroup(frame.body, frame.settings);
    throwIfExportCancelled();
    // Must stay a named object in scope until savePdfDocument has returned, because the date it
    // sets applies only during its lifetime. Dating by the material list gives documents built
    // later from the same list the same creation time.
    const ScopedDocumentTime dated(frame.createdMicros.value_or(documentTimeMicros()));
    return savePdfDocument(document);
}

}  // namespace vantero
