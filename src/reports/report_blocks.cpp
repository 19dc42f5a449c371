/*
 * Builds the styled blocks that the document pages are put together from: tables, paragraphs, note
 * boxes, headings and key figures. Most functions only assemble and return a block tree, leaving
 * layout to the page code. The exception is the section heading, which advances a counter in the
 * context, so the order of calls decides the anchors.
 */
#include "reports/report_blocks.hpp"

#include <cmath>

#include "design/electrician_plan_defaults.hpp"
#include "document/german_number.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

namespace {

// Lines of a cell text follow the cell's horizontal position.
HAlign lineAlign(HAlign cell) { return cell; }

// Takes an optional fill: header cells bring their own colour, body cells pass none and so leave
// the row to the table's alternateFill.
BlockPtr cellBox(BlockPtr content, Insets padding, CellAlign align, std::optional<Color> fill) {
    BlockPtr box = boxBlock(std::move(content), padding, fill);
    box->contentAlign = align;
    return box;
}

}  // namespace

std::string reportCellText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    if (value.is_number()) {
        const double v = readNumber(value);
        if (!std::isfinite(v)) return "";
        // The limit keeps the cast within long long and within the range where a double holds
        // whole numbers exactly. Larger values go through the German formatter like fractions; NaN
        // and infinity have already become empty text.
        if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
        return formatGermanNumberUpTo(v, 3);
    }
    return writeJson(value);
}

// Columns count from 0. An alignment already set for a listed column is overwritten, the others
// stay.
void alignNumberColumns(ReportTableOptions& options, std::initializer_list<int> columns) {
    for (int column : columns) options.alignments[column] = {HAlign::Right, VAlign::Center};
}

ReportTableOptions numberColumns(std::initializer_list<int> columns) {
    ReportTableOptions options;
    alignNumberColumns(options, columns);
    return options;
}

BlockPtr reportTable(ReportContext&, const std::vector<ReportCell>& header,
                     const std::vector<std::vector<ReportCell>>& rows, const ReportTableOptions& options) {
    // An explicit padding wins. Otherwise it follows the font: the default size 9 gets 5.0, while
    // size 7 gets 2.8 to keep dense tables tight.
    const double vertical = options.verticalPadding ? *options.verticalPadding : options.fontSize >= 8 ? 5.0 : 2.8;
    const Insets padding{7, vertical, 7, vertical};
    // Header and body look in the same map but differ in their fallback: unlisted columns are
    // centred in the header and left-aligned in the body.
    auto alignFor = [&](std::size_t column, CellAlign fallback) {
        auto it = options.alignments.find(static_cast<int>(column));
        return it == options.alignments.end() ? fallback : it->second;
    };
    auto table = std::make_shared<Block>();
    table->kind = BlockKind::Table;
    table->headerFill = kTeal;
    table->alternateFill = kLightPanel;
    table->cellPadding = padding;
    table->alignments = options.alignments;
    table->columnWidths = options.columnWidths;
    // Text that follows keeps clear of the last row's fill.
    table->spaceBelow = 6;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const CellAlign align = alignFor(i, {HAlign::Center, VAlign::Center});
        BlockPtr content;
        if (const BlockPtr* b = std::get_if<BlockPtr>(&header[i])) {
            content = *b;
        } else {
            content = textBlock(reportCellText(std::get<Json>(header[i])), options.fontSize, true, kWhite);
        }
        table->headerCells.push_back(cellBox(content, padding, align, kTeal));
    }
    for (const auto& row : rows) {
        std::vector<BlockPtr> cells;
        // Row length is not checked against the header; a short row simply yields fewer cells.
        for (std::size_t i = 0; i < row.size(); ++i) {
            const CellAlign align = alignFor(i, {HAlign::Left, VAlign::Center});
            BlockPtr content;
            // A ready-made block keeps its own font and line alignment; options.fontSize and
            // textAlign reach only cells given as values.
            if (const BlockPtr* b = std::get_if<BlockPtr>(&row[i])) {
                content = *b;
            } else {
                content = textBlock(reportCellText(std::get<Json>(row[i])), options.fontSize, false, kBlack);
                content->textAlign = lineAlign(align.h);
            }
            cells.push_back(cellBox(content, padding, align, std::nullopt));
        }
        table->rows.push_back(std::move(cells));
    }
    return table;
}

BlockPtr reportParagraph(ReportContext& context, const std::string& text) {
    BlockPtr p = textBlock(text, context.compact ? 11 : 10, false, kBlack, 3);
    p->spaceBelow = 12;
    return p;
}

BlockPtr reportNoteBox(ReportContext& context, const std::string& text) {
    BlockPtr box = boxBlock(textBlock(text, context.compact ? 10 : 9, false, kBlack, 3), Insets::all(13), kLightPanel);
    box->spaceAbove = 12;
    box->spaceBelow = 12;
    // Every note box spans the text width, so boxes on one page line up
    // whatever the length of their text.
    box->expand = true;
    return box;
}

// Call once per heading and in reading order, since each call uses up a number: a counter of 3
// gives "report-section-3" and leaves 4. The reading guide later links by this anchor and prints
// outlineTitle.
BlockPtr reportSectionHeading(ReportContext& context, const std::string& text) {
    const int n = context.sectionCounter++;
    BlockPtr heading = textBlock(text, 23, true, kDarkBlueGrey);
    heading->spaceAbove = 14;
    heading->spaceBelow = 14;
    heading->anchor = "report-section-" + std::to_string(n);
    std::string title = text;
    // A heading may be broken over lines on the page, but the outline and the reading guide need
    // it as one line.
    for (char& c : title)
        if (c == '\n') c = ' ';
    heading->outlineTitle = title;
    heading->sectionHeading = true;
    // Keeps a heading from being left alone at the foot of a page.
    heading->keepWithNext = true;
    return heading;
}

BlockPtr reportKeyFigureRow(ReportContext&, const std::vector<std::pair<std::string, std::string>>& figures) {
    std::vector<BlockPtr> cards;
    std::vector<ColumnWidth> widths;
    for (const auto& [value, label] : figures) {
        BlockPtr stack = columnBlock({textBlock(value, 21, true, kAmber), spacerBlock(6), textBlock(label, 9, false, kWhite)});
        BlockPtr card = boxBlock(stack, Insets::all(14), kDarkBlueGrey);
        // The fixed height keeps cards level when one label wraps and another does not; equal flex
        // shares make them equally wide.
        card->height = 100;
        card->spaceRight = 5;
        cards.push_back(card);
        widths.push_back(ColumnWidth::flex(1));
    }
    return rowBlock(std::move(cards), std::move(widths), VAlign::Top);
}

std::string describeElectricianPlanSelection(const Json& project) {
    return isElectricalDesignEnabled(project) ? "Elektrikerplan: optionaler Planungsposten ausgewählt"
                                              : "Elektrikerplan: optionaler Planungsposten nicht ausgewählt";
}

}  // namespace vantero
