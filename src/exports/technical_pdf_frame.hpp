#pragma once
// The shared frame and blocks of the price-free technical documents (site
// sheet, open points, material changes, hand-over material list): the page
// with its header and "… · KEINE PREISE · <time>" footer, the title block
// with the "Projektkennung" QR code, the project table, summary tiles,
// signature fields, the tables and the time format.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "exports/document_builders.hpp"
#include "reports/pdf_document.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// A4 portrait, margins 36 / 36 / 36 / 34 pt.
inline constexpr Insets kTechnicalPdfMargins{36, 36, 36, 34};

// The header blocks: installer name (one line) and project number, then a
// teal rule.
std::vector<BlockPtr> technicalPdfHeader(const std::string& installerName, const std::string& projectNumber);
// "<label> · KEINE PREISE · <time>" and "<page> / <pages>", 12 pt below the body.
std::vector<BlockPtr> technicalPdfFooter(const std::string& label, const std::string& time, int page, int pages);

// One page group of the document: the body the builder made from the
// frame's context, and the page settings with header and footer.
struct TechnicalPdfFrame {
    std::vector<BlockPtr> body;
    PageGroupSettings settings;
    // The document's creation date (materialListTime); none: now.
    std::optional<std::int64_t> createdMicros;
};
using TechnicalPdfBody = std::function<std::vector<BlockPtr>(ReportContext&)>;
// The instant of the material list's `generatedAt`, which dates the
// documents built for the list; none for a time without a zone.
std::optional<std::int64_t> materialListTime(const Json& materialList);
// project carries its installer already; the material list is valid.
TechnicalPdfFrame buildTechnicalPdfFrame(const TechnicalPdfBody& body, const std::string& footerLabel,
                                         const Json& project, const Json& materialList, const ExportFonts& fonts);

// The frame's context: result {project}, the project's installer, the fonts.
ReportContext technicalReportContext(const Json& project, const ExportFonts& fonts);

// Heading (23 pt, anchor, outline) and lead text beside the QR block.
BlockPtr buildTechnicalTitleBlock(ReportContext& context, const Json& materialList, const std::string& title,
                                  const std::string& lead);

// The project table ("Projektangabe", "Wert", 8.5 pt) with the named rows
// of "Projekt", "Kunde", "Anschrift", "Variante", "Datenstand".
BlockPtr buildProjectInformationTable(ReportContext& context, const Json& materialList,
                                      const std::vector<std::string>& labels);
// The value of one of those rows.
std::string projectInformationValue(const Json& materialList, const std::string& label);

// A section sub-heading: 15 pt bold, no anchor, then the given space.
std::vector<BlockPtr> technicalSubHeading(const std::string& text, double spaceAfter);

BlockPtr buildSummaryTile(const std::string& value, const std::string& caption);
// Tiles of equal width, 6 pt apart.
BlockPtr summaryTileRow(const std::vector<std::pair<std::string, std::string>>& tiles);
BlockPtr buildSignatureLine(const std::string& caption);

// A table of the technical documents: bold white header on teal, cells
// left-aligned and centred vertically, every other row on the light fill.
struct TechnicalTableColumns {
    std::vector<ColumnWidth> widths;
    double fontSize = 8;
    Insets cellPadding{7, 4, 7, 4};
};
BlockPtr technicalTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                        const TechnicalTableColumns& columns);

// Number of points whose `severity` is exactly the text.
int countPointsBySeverity(const Json& points, const std::string& severity);

// The text of a value as a cell shows it ("" for null).
std::string technicalText(const Json& value);
// The first n characters of a text value.
std::string textPrefix(const Json& value, std::size_t n);

// The common end of every technical build: document information, one page
// group, saved bytes dated at the frame's createdMicros; the cancel token is
// checked between the steps.
std::string saveTechnicalPdf(const DocumentInfo& info, const TechnicalPdfFrame& frame, const ExportFonts& fonts);

}  // namespace vantero
