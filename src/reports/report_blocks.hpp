#pragma once
// The building blocks of every document: table, paragraph, note box,
// numbered section heading, key figure row. Sizes, colours and spacings of
// all documents are fixed here.
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/json.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// A table cell: a block used as it is, or a value written as its text.
using ReportCell = std::variant<BlockPtr, Json>;

struct ReportTableOptions {
    double fontSize = 9;
    std::optional<double> verticalPadding;
    std::map<int, CellAlign> alignments;
    std::map<int, ColumnWidth> columnWidths;
};

// Right-aligns the columns of numbers, header and body alike, so figures
// line up at their last digit under their header.
void alignNumberColumns(ReportTableOptions& options, std::initializer_list<int> columns);
ReportTableOptions numberColumns(std::initializer_list<int> columns);

BlockPtr reportTable(ReportContext& context, const std::vector<ReportCell>& header,
                     const std::vector<std::vector<ReportCell>>& rows, const ReportTableOptions& options = {});
BlockPtr reportParagraph(ReportContext& context, const std::string& text);
BlockPtr reportNoteBox(ReportContext& context, const std::string& text);
// Anchor "report-section-<n>" and a top-level outline entry; advances the
// context's section counter.
BlockPtr reportSectionHeading(ReportContext& context, const std::string& text);
BlockPtr reportKeyFigureRow(ReportContext& context, const std::vector<std::pair<std::string, std::string>>& figures);

std::string describeElectricianPlanSelection(const Json& project);

// The text form of a cell value: texts as they are, null as the empty text,
// everything else as JSON. A number of no known kind: whole as plain digits
// (a year stays "2025", a count stored as 4.0 reads "4"), else with a
// decimal comma and up to three decimals.
std::string reportCellText(const Json& value);

}  // namespace vantero
