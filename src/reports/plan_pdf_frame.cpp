/*
 * Builds the frame around plan pages and prepares the drawings for it. addPlanSection wraps text
 * blocks and addDiagramPage a single SVG in a page group with header and footer; a diagram page
 * also carries a title block above its footer. Project texts can have any length, so header and
 * title block are measured with the page layout and shrunk to fixed heights. diagramBox subtracts
 * those same heights to size the drawing, so they have to change together. The other functions
 * turn Json values into short texts and rewrite the fonts of an SVG.
 */
#include "reports/plan_pdf_frame.hpp"

#include <algorithm>

#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "exports/export_worker.hpp"
#include "reports/pdf_images.hpp"

#ifndef VANTERO_APP_VERSION
// Used when the build defines no version. A definition has to be a string literal, because
// planVersionText makes a string from it.
#define VANTERO_APP_VERSION "0.0.0"
#endif

namespace vantero {

namespace {

// A fixed list instead of std::isspace, so the locale has no influence and no byte of a multi-byte
// UTF-8 character counts as a blank.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// UTF-8 continuation bytes run from 0x80 to 0xBF. Counting only the other bytes counts characters:
// "ä" is 0xC3 0xA4 and counts once.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

BlockPtr text(const std::string& value, double size, bool bold, Color color = kBlack) {
    return textBlock(value, size, bold, color);
}

// The sheet's title block cell: its lines on the row colour.
BlockPtr titleCell(const std::string& lines, double size, int maxLines = 0) {
    BlockPtr content = text(lines, size, false);
    content->maxLines = maxLines;
    BlockPtr cell = boxBlock(content, Insets::all(5), kPlanRowFill);
    cell->expand = true;
    return cell;
}

// The whole value, white space runs as one blank; "offen" when blank.
std::string field(const Json& record, std::string_view key) {
    // No text has more than npos characters, so cutText only tidies the white space here and cuts
    // nothing.
    return cutText(jsonAt(record, key), std::string::npos);
}

// The room diagramBox leaves the title block below the tallest drawing.
constexpr double kTitleBlockHeight = 65;
// The three cells share the table width less its 0.5 pt rules.
double titleCellWidth(double tableWidth) { return (tableWidth - 2) / 3; }

// One line of a title block cell: its text, and where the whole value
// stands when the cell cannot hold it ("" when nowhere else).
struct CellLine {
    std::string label;
    std::string value;
    std::string elsewhere;
};

// The cell at 7.2 pt, else as large as it fits down to 6 pt, each value
// wrapped whole; failing that the longest value that stands elsewhere
// names that place instead, and only past all of them the lines end.
BlockPtr fittedTitleCell(const PageLayout& layout, std::vector<CellLine> lines, double width) {
    // The 1 pt is for the 0.5 pt rules above and below the cells, which leaves 64 pt.
    const double height = kTitleBlockHeight - 1;
    // Each round without a fit uses up one elsewhere text. Once none is left the branch below
    // returns, so the loop ends.
    while (true) {
        std::string joined;
        for (const CellLine& line : lines) joined += (joined.empty() ? "" : "\n") + line.label + line.value;
        // Tries 7.2, 7.0 and so on to 6.0. The small tolerance keeps the rounding error of the
        // repeated subtraction from skipping 6 pt.
        for (double size = 7.2; size >= 6 - 1e-9; size -= 0.2) {
            BlockPtr cell = titleCell(joined, size);
            if (layout.layout(*cell, width).h <= height) return cell;
        }
        CellLine* longest = nullptr;
        for (CellLine& line : lines) {
            // With equal lengths the first line gives way, as a later one has to be strictly
            // longer.
            if (!line.elsewhere.empty() && (!longest || line.value.size() > longest->value.size())) longest = &line;
        }
        if (!longest) {
            // The whole text was just found too tall at 6 pt, so some number of lines no longer
            // fits and the count ends. It starts at 1, so at least one line is shown.
            int shown = 1;
            while (layout.layout(*titleCell(joined, 6, shown + 1), width).h <= height) ++shown;
            return titleCell(joined, 6, shown);
        }
        // The next round starts again at 7.2 pt, since the shorter text may fit in larger type. An
        // emptied elsewhere keeps this line from being chosen a second time.
        longest->value = std::move(longest->elsewhere);
        longest->elsewhere.clear();
    }
}

}  // namespace

// The result is landscape despite the variable's name: A3 gives 1190.5512 by 841.8898.
PageSize planPageSize(bool a3) {
    PageSize portrait = a3 ? PageSize{841.8898, 1190.5512} : PageSize::a4();
    if (portrait.width < portrait.height) std::swap(portrait.width, portrait.height);
    return portrait;
}

std::string planVersionText() {
    // A person reads the release; the build number after "+" is for machines.
    const std::string version = VANTERO_APP_VERSION;
    // "0.0.0+7" gives "0.0.0". Without a "+" find returns npos and substr keeps the whole text.
    return version.substr(0, version.find('+'));
}

std::string planDateText(std::int64_t micros) { return germanLocalDateText(micros); }

// maxChars counts characters, not bytes, and includes the three dots. White space is collapsed
// before counting, so the limit applies to the text as it is shown.
std::string cutText(const Json& value, std::size_t maxChars) {
    const std::string source = textOrOpen(value);
    std::string collapsed;
    collapsed.reserve(source.size());
    bool inSpace = false;
    for (char c : source) {
        if (isSpace(static_cast<unsigned char>(c))) {
            if (!inSpace) collapsed += ' ';
            inSpace = true;
        } else {
            collapsed += c;
            inSpace = false;
        }
    }
    std::size_t characters = 0;
    for (char c : collapsed)
        if (!isContinuation(static_cast<unsigned char>(c))) ++characters;
    if (characters <= maxChars) return collapsed;
    // The dots come out of the limit: with 10 a longer text keeps 7 characters and gains 3 dots.
    // Below 3 nothing is kept and the result is just the dots.
    const std::size_t keep = maxChars >= 3 ? maxChars - 3 : 0;
    std::size_t seen = 0, end = 0;
    for (; end < collapsed.size(); ++end) {
        if (!isContinuation(static_cast<unsigned char>(collapsed[end]))) {
            // Stops at the first byte of the first character that is not kept, so the cut falls
            // between two characters and not inside a UTF-8 sequence.
            if (seen == keep) break;
            ++seen;
        }
    }
    return collapsed.substr(0, end) + "...";
}

namespace {

// The value cut to maxChars, or "" when it is blank (so a join leaves it out).
std::string givenPart(const Json& record, std::string_view key, std::size_t maxChars) {
    // A value that is no string counts as not given. cutText alone would return its placeholder,
    // and the join would print that instead of leaving the part out.
    const Json& value = jsonAt(record, key);
    if (!value.is_string() || isBlankText(value.get_ref<const std::string&>())) return "";
    return cutText(value, maxChars);
}

}  // namespace

std::string planProjectText(const Json& meta) {
    constexpr std::size_t whole = std::string::npos;
    // Street and city are joined first, so with only one of them no stray comma appears. When all
    // parts are blank the result is "offen".
    const std::string text = joinedParts(
        {givenPart(meta, "title", whole), givenPart(meta, "projectNo", whole), givenPart(meta, "customerName", whole),
         joinedParts({givenPart(meta, "customerStreet", whole), givenPart(meta, "customerCity", whole)}, ", ")});
    return text.empty() ? "offen" : text;
}

std::string planStateText(const PlanPageFrame& frame) {
    // The prefixes "PLAN", "REV." and "STAND" are added only to a value that exists, so a missing
    // revision does not leave a bare "REV." behind.
    const std::string drawing = givenPart(frame.singleLine, "drawingNo", std::string::npos);
    const std::string revision = givenPart(frame.singleLine, "revision", std::string::npos);
    return joinedParts({"ELEKTRISCHE PLANUNG · ENTWURF ZUR ABSTIMMUNG", drawing.empty() ? "" : "PLAN " + drawing,
                        revision.empty() ? "" : "REV. " + revision,
                        frame.buildDate.empty() ? "" : "STAND " + frame.buildDate});
}

std::string planTabText(const Json& electricalDesign, std::string_view separator) {
    // The type is tested first because get would throw on a number or null; such a value counts as
    // not given.
    const auto given = [&](const char* key) {
        const Json& value = jsonAt(electricalDesign, key);
        return value.is_string() ? value.get<std::string>() : std::string();
    };
    const std::string text = joinedParts({given("tabSource"), germanDateText(given("tabDate"))}, separator);
    return text.empty() ? "offen" : text;
}

BlockPtr planPageHeader(const PageLayout& layout, const PlanPageFrame& frame, const std::string& title,
                        double width) {
    // diagramBox reckons with the same 60 pt. The header takes this height even when its text is
    // short, so the content below starts at a steady place.
    constexpr double kHeight = 60;
    const std::string project = planProjectText(frame.meta);
    const std::string state = planStateText(frame);
    const auto details = [&](double size, int maxLines) {
        BlockPtr projectLines = text(project, size, false);
        projectLines->maxLines = maxLines;
        // The state stays at 7 pt while the project shrinks from 9, and follows only below that:
        // at 6.5 pt both have the same size.
        BlockPtr stateLines = text(state, std::min(7.0, size), false, kPlanNotice);
        stateLines->maxLines = maxLines;
        return columnBlock({text(title, 13, true), spacerBlock(4), projectLines, stateLines});
    };
    // The project wraps whole in the header's height, at 9 pt or as large as
    // it fits down to 6.5 pt; only a text that fits at none ends its lines.
    const double detailsWidth = width - 220 - 24;
    BlockPtr chosen;
    for (double size = 9; size >= 6.5 - 1e-9 && !chosen; size -= 0.25) {
        BlockPtr candidate = details(size, 0);
        if (layout.layout(*candidate, detailsWidth).h <= kHeight) chosen = candidate;
    }
    // Reached only when even 6.5 pt is too tall. Project and state may then each take 4 lines,
    // then 3, then 2; a single line is accepted without measuring, so a header is always chosen.
    for (int shown = 4; !chosen; --shown) {
        BlockPtr candidate = details(6.5, shown);
        if (shown == 1 || layout.layout(*candidate, detailsWidth).h <= kHeight) chosen = candidate;
    }
    BlockPtr product = boxBlock(text("Vantero", 19, true));
    product->width = 220;
    // The 220 and the gap of 24 are the numbers detailsWidth subtracts. If they drift apart, the
    // text is drawn at another width than the one it was measured for.
    BlockPtr row = rowBlock({product, chosen}, {ColumnWidth::fixed(220), ColumnWidth::flex(1)}, VAlign::Top, 24);
    BlockPtr header = boxBlock(row);
    header->height = kHeight;
    header->expand = true;
    return header;
}

std::string planFooterText(const PlanPageFrame& frame, int page, int pages) {
    return "Einpoliger Schaltplan · Entwurf · Programmversion " + frame.versionText + " · Seite " + std::to_string(page) + " / " +
           std::to_string(pages);
}

std::vector<BlockPtr> planPageFooter(const PlanPageFrame& frame, int page, int pages) {
    return {spacerBlock(9), text(planFooterText(frame, page, pages), 8, false)};
}

BlockPtr planTitleBlock(const PageLayout& layout, const PlanPageFrame& frame, const std::string& sheetId,
                        double width) {
    const Json& plan = frame.singleLine;
    // Four rules of 0.5 pt take 2 pt off the width: a block 752 pt wide has three cells of 250 pt.
    const double cellWidth = titleCellWidth(width);
    // The header above names the project number and address in full.
    constexpr std::string_view inHeader = "siehe Kopfzeile";
    BlockPtr project = fittedTitleCell(layout,
                                       {{"Projekt: ", field(frame.meta, "projectNo"), std::string(inHeader)},
                                        {"", field(frame.meta, "customerStreet"), std::string(inHeader)},
                                        {"", field(frame.meta, "customerCity"), std::string(inHeader)}},
                                       cellWidth);
    // The lines of this cell and the next name no other place for their values, so fittedTitleCell
    // goes from shrinking straight to limiting the lines.
    BlockPtr drawing = fittedTitleCell(
        layout,
        {{"Plan: ", field(plan, "drawingNo") + " · Rev. " + field(plan, "revision"), ""},
         {"", field(plan, "author"), ""},
         {"", frame.buildDate, ""}},
        cellWidth);
    BlockPtr grid = fittedTitleCell(layout,
                                    {{"Netzbetreiber: ", field(frame.electricalDesign, "gridOperator"), ""},
                                     {"Blatt ", sheetId + " · Details / offene Punkte: Anlage", ""},
                                     {"", "Planreferenzen sind keine Zählernummern.", ""}},
                                    cellWidth);
    // The rule colour shows through the 0.5 pt gaps around and between the cells.
    BlockPtr row = rowBlock({project, drawing, grid},
                            {ColumnWidth::flex(1), ColumnWidth::flex(1), ColumnWidth::flex(1)}, VAlign::Top, 0.5);
    BlockPtr table = boxBlock(row, Insets::all(0.5), kPlanRule);
    table->expand = true;
    return table;
}

void addPlanSection(PdfDocument& document, const PlanPageFrame& frame, const std::string& title,
                    const std::vector<BlockPtr>& blocks) {
    throwIfExportCancelled();
    PageGroupSettings settings;
    settings.size = planPageSize(false);
    settings.margins = kPlanPageMargins;
    // Measured for the page width less both side margins and built once for the whole group.
    const BlockPtr header =
        planPageHeader(document.layout(), frame, title, settings.size.width - settings.margins.left - settings.margins.right);
    // The header is the same on each page, so one block is shared; the footer shows the page
    // number and is built per page. Both lambdas capture by value and so do not depend on this
    // function's arguments staying alive.
    settings.frame.header = [header](int, int) { return std::vector<BlockPtr>{header}; };
    settings.frame.footer = [frame](int page, int pages) { return planPageFooter(frame, page, pages); };
    document.addPageGroup(blocks, settings);
}

DiagramBox diagramBox(double w, double h, bool a3) {
    DiagramBox box;
    box.page = planPageSize(a3);
    // Drawing, header and title block all use this width on a diagram page.
    box.width = box.page.width - 90;
    // 189 = margins 24 + 15, header 60, title block 65, footer and gap 25.
    const double tallest = box.page.height - 189;
    // On A3 the width is 1100.5512 and the tallest drawing 652.8898. A 1000 by 500 drawing gets a
    // height of 550.2756, while 1000 by 800 would need about 880 and is capped. A width of 0 or
    // less skips the division and takes the full height.
    box.height = w > 0 ? std::min(box.width * h / w, tallest) : tallest;
    return box;
}

void addDiagramPage(PdfDocument& document, const PlanPageFrame& frame, const std::string& sheetId,
                    const std::string& title, const std::string& svg, double width, double height, bool a3) {
    throwIfExportCancelled();
    const DiagramBox box = diagramBox(width, height, a3);
    // The fonts are rewritten before the picture is made from the text. The natural size is handed
    // over because ownSvgImage does not parse the drawing to find it.
    BlockPtr drawing = imageBlock(ownSvgImage(withDocumentSvgFonts(svg), width, height), box.width, box.height);
    PageGroupSettings settings;
    settings.size = box.page;
    settings.margins = kPlanPageMargins;
    const BlockPtr header = planPageHeader(document.layout(), frame, title, box.width);
    settings.frame.header = [header](int, int) { return std::vector<BlockPtr>{header}; };
    // Title block and footer stand at the page foot, below the drawing.
    BlockPtr titleBlock = planTitleBlock(document.layout(), frame, sheetId, box.width);
    // The 4 pt here and the 9 pt in planPageFooter come out of the 25 pt diagramBox keeps for
    // footer and gap, which leaves 12 pt for the 8 pt footer line.
    settings.frame.footer = [frame, titleBlock](int page, int pages) {
        std::vector<BlockPtr> foot{spacerBlock(4), titleBlock};
        for (BlockPtr& b : planPageFooter(frame, page, pages)) foot.push_back(std::move(b));
        return foot;
    };
    document.addPageGroup({drawing}, settings);
}

// Family and style are ignored. Only the exact values "bold" and "700" choose bold; "600" or an
// absent weight gives regular.
SvgFont resolveSvgFont(std::string_view, std::string_view, std::string_view weight) {
    return weight == "bold" || weight == "700" ? SvgFont::Bold : SvgFont::Regular;
}

namespace {

// The value of name="…" inside one start tag, or empty.
std::string_view attributeOf(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // A hit counts only with white space before the name and "=" right after it, so the end of
        // a longer attribute name is passed over and the search goes on behind it.
        const bool start = at > 0 && isSpace(static_cast<unsigned char>(tag[at - 1]));
        const std::size_t eq = at + name.size();
        if (start && eq + 1 < tag.size() && tag[eq] == '=' && (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
            const char quote = tag[eq + 1];
            const std::size_t close = tag.find(quote, eq + 2);
            if (close == std::string_view::npos) return {};
            // A view into the tag, valid only as long as the SVG text behind it.
            return tag.substr(eq + 2, close - eq - 2);
        }
        at = eq;
    }
    return {};
}

// The start tag without its font attributes.
std::string withoutFontAttributes(std::string_view tag) {
    // From x="1" font-weight="700" y="2" remains x="1" y="2": the blank before the dropped
    // attribute goes with it, the blank after it stays as separator.
    std::string out;
    out.reserve(tag.size());
    std::size_t i = 0;
    while (i < tag.size()) {
        const bool start = i > 0 && isSpace(static_cast<unsigned char>(tag[i - 1]));
        bool dropped = false;
        for (std::string_view name : {std::string_view("font-family="), std::string_view("font-weight="),
                                      std::string_view("font-style=")}) {
            if (start && tag.substr(i, name.size()) == name && i + name.size() < tag.size()) {
                const char quote = tag[i + name.size()];
                const std::size_t close = tag.find(quote, i + name.size() + 1);
                // Without a closing quote nothing tells where the value ends, so the attribute is
                // copied as it stands.
                if (close == std::string_view::npos) break;
                i = close + 1;
                while (!out.empty() && isSpace(static_cast<unsigned char>(out.back()))) out.pop_back();
                dropped = true;
                break;
            }
        }
        // Each turn either skips a whole attribute or copies one byte, so i always moves on.
        if (!dropped) out += tag[i++];
    }
    return out;
}

}  // namespace

std::string withDocumentSvgFonts(std::string_view svg) {
    std::string out;
    out.reserve(svg.size() + svg.size() / 16);
    // Everything before pos is already in out. Each break leaves the remainder to the append after
    // the loop, so a tag without an end comes through unchanged.
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = svg.find("<text", pos);
        if (open == std::string_view::npos || open + 5 >= svg.size()) break;
        const char after = svg[open + 5];
        const std::size_t close = svg.find('>', open);
        if (close == std::string_view::npos) break;
        out.append(svg.substr(pos, open - pos));
        // Longer element names such as textPath begin the same way; their tags are copied
        // unchanged.
        if (!isSpace(static_cast<unsigned char>(after)) && after != '>' && after != '/') {
            out.append(svg.substr(open, close + 1 - open));
            pos = close + 1;
            continue;
        }
        const std::string_view tag = svg.substr(open, close - open);  // without '>'
        // The weight has to be read here, before the next step removes it from the tag.
        const SvgFont font = resolveSvgFont(attributeOf(tag, "font-family"), attributeOf(tag, "font-style"),
                                            attributeOf(tag, "font-weight"));
        std::string rewritten = withoutFontAttributes(tag);
        // The slash of a self-closing tag must stay directly before ">", so it is taken off and
        // put back behind the new attributes.
        const bool selfClosing = !rewritten.empty() && rewritten.back() == '/';
        if (selfClosing) rewritten.pop_back();
        // Style and weight are written out even when normal, so the text does not inherit others
        // from a surrounding element.
        rewritten += font == SvgFont::Bold ? " font-family=\"Noto Sans\" font-style=\"normal\" font-weight=\"bold\""
                                           : " font-family=\"Noto Sans\" font-style=\"normal\" font-weight=\"normal\"";
        if (selfClosing) rewritten += '/';
        out += rewritten;
        out += '>';
        pos = close + 1;
    }
    out.append(svg.substr(pos));
    return out;
}

// The overview keeps the first sheet, whatever its id, and ES1. Any other profile name keeps all
// sheets.
bool keepsSheetForProfile(std::string_view profile, std::size_t index, std::string_view sheetId) {
    if (profile != "overview") return true;
    return index == 0 || sheetId == "ES1";
}

bool selectsGridRuleSource(bool mediumVoltage, std::string_view title) {
    if (mediumVoltage)
        return title.find("4110") != std::string_view::npos || title.find("BDEW") != std::string_view::npos;
    return title.find("4105") != std::string_view::npos;
}

// Both numbers are stored from 0 and printed from 1: roofIndex 1 with n 4 gives "2.5". The roof's
// number in front keeps equal module numbers on two roofs apart.
std::string moduleNumberLabel(const Json& roof, int n) {
    const long long roofIndex = static_cast<long long>(readNumber(jsonAt(roof, "roofIndex")));
    return std::to_string(roofIndex + 1) + "." + std::to_string(n + 1);
}

}  // namespace vantero
