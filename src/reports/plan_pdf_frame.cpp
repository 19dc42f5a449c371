#include "reports/plan_pdf_frame.hpp"

#include <algorithm>

#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "exports/export_worker.hpp"
#include "reports/pdf_images.hpp"

#ifndef VANTERO_APP_VERSION
#define VANTERO_APP_VERSION "0.0.0"
#endif

namespace vantero {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

BlockPtr text(const std::string& value, double size, bool bold, Color color = kBlack) {
    return textBlock(value, size, bold, color);
}

// The sheet's title block cell: three lines of 7.2 pt on the row colour.
BlockPtr titleCell(const std::string& lines) {
    BlockPtr cell = boxBlock(text(lines, 7.2, false), Insets::all(5), kPlanRowFill);
    cell->expand = true;
    return cell;
}

std::string field(const Json& record, std::string_view key, std::size_t maxChars) {
    return cutText(jsonAt(record, key), maxChars);
}

}  // namespace

PageSize planPageSize(bool a3) {
    PageSize portrait = a3 ? PageSize{841.8898, 1190.5512} : PageSize::a4();
    if (portrait.width < portrait.height) std::swap(portrait.width, portrait.height);
    return portrait;
}

std::string planVersionText() {
    // A person reads the release; the build number after "+" is for machines.
    const std::string version = VANTERO_APP_VERSION;
    return version.substr(0, version.find('+'));
}

std::string planDateText(std::int64_t micros) { return germanLocalDateText(micros); }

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
    const std::size_t keep = maxChars >= 3 ? maxChars - 3 : 0;
    std::size_t seen = 0, end = 0;
    for (; end < collapsed.size(); ++end) {
        if (!isContinuation(static_cast<unsigned char>(collapsed[end]))) {
            if (seen == keep) break;
            ++seen;
        }
    }
    return collapsed.substr(0, end) + "...";
}

namespace {

// The value cut to maxChars, or "" when it is blank (so a join leaves it out).
std::string givenPart(const Json& record, std::string_view key, std::size_t maxChars) {
    const Json& value = jsonAt(record, key);
    if (!value.is_string() || isBlankText(value.get_ref<const std::string&>())) return "";
    return cutText(value, maxChars);
}

}  // namespace

std::string planProjectText(const Json& meta) {
    const std::string text = joinedParts(
        {givenPart(meta, "title", 60), givenPart(meta, "projectNo", 40), givenPart(meta, "customerName", 60),
         joinedParts({givenPart(meta, "customerStreet", 45), givenPart(meta, "customerCity", 45)}, ", ")});
    return text.empty() ? "offen" : text;
}

std::string planStateText(const PlanPageFrame& frame) {
    const std::string drawing = givenPart(frame.singleLine, "drawingNo", 40);
    const std::string revision = givenPart(frame.singleLine, "revision", 15);
    return joinedParts({"ELEKTRISCHE PLANUNG · ENTWURF ZUR ABSTIMMUNG", drawing.empty() ? "" : "PLAN " + drawing,
                        revision.empty() ? "" : "REV. " + revision,
                        frame.buildDate.empty() ? "" : "STAND " + frame.buildDate});
}

std::string planTabText(const Json& electricalDesign, std::string_view separator) {
    const auto given = [&](const char* key) {
        const Json& value = jsonAt(electricalDesign, key);
        return value.is_string() ? value.get<std::string>() : std::string();
    };
    const std::string text = joinedParts({given("tabSource"), germanDateText(given("tabDate"))}, separator);
    return text.empty() ? "offen" : text;
}

BlockPtr planPageHeader(const PlanPageFrame& frame, const std::string& title) {
    BlockPtr product = boxBlock(text("Vantero", 19, true));
    product->width = 220;
    BlockPtr details = columnBlock({
        text(title, 13, true),
        spacerBlock(4),
        text(planProjectText(frame.meta), 9, false),
        text(planStateText(frame), 7, false, kPlanNotice),
    });
    BlockPtr row = rowBlock({product, details}, {ColumnWidth::fixed(220), ColumnWidth::flex(1)}, VAlign::Top, 24);
    BlockPtr header = boxBlock(row);
    header->height = 60;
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

BlockPtr planTitleBlock(const PlanPageFrame& frame, const std::string& sheetId) {
    const Json& plan = frame.singleLine;
    BlockPtr project = titleCell("Projekt: " + field(frame.meta, "projectNo", 35) + "\n" +
                                 field(frame.meta, "customerStreet", 45) + "\n" + field(frame.meta, "customerCity", 45));
    BlockPtr drawing = titleCell("Plan: " + field(plan, "drawingNo", 40) + " · Rev. " + field(plan, "revision", 15) +
                                 "\n" + field(plan, "author", 45) + "\n" + frame.buildDate);
    // A long operator name wraps onto a second line of its cell; the title
    // block keeps room for it below the drawing.
    BlockPtr grid = titleCell("Netzbetreiber: " + field(frame.electricalDesign, "gridOperator", 110) + "\nBlatt " +
                              sheetId + " · Details / offene Punkte: Anlage\nPlanreferenzen sind keine Zählernummern.");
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
    settings.frame.header = [frame, title](int, int) { return std::vector<BlockPtr>{planPageHeader(frame, title)}; };
    settings.frame.footer = [frame](int page, int pages) { return planPageFooter(frame, page, pages); };
    document.addPageGroup(blocks, settings);
}

DiagramBox diagramBox(double w, double h, bool a3) {
    DiagramBox box;
    box.page = planPageSize(a3);
    box.width = box.page.width - 90;
    // 189 = margins 24 + 15, header 60, title block 65, footer and gap 25.
    const double tallest = box.page.height - 189;
    box.height = w > 0 ? std::min(box.width * h / w, tallest) : tallest;
    return box;
}

void addDiagramPage(PdfDocument& document, const PlanPageFrame& frame, const std::string& sheetId,
                    const std::string& title, const std::string& svg, double width, double height, bool a3) {
    throwIfExportCancelled();
    const DiagramBox box = diagramBox(width, height, a3);
    BlockPtr drawing = imageBlock(ownSvgImage(withDocumentSvgFonts(svg), width, height), box.width, box.height);
    PageGroupSettings settings;
    settings.size = box.page;
    settings.margins = kPlanPageMargins;
    settings.frame.header = [frame, title](int, int) { return std::vector<BlockPtr>{planPageHeader(frame, title)}; };
    // Title block and footer stand at the page foot, below the drawing.
    BlockPtr titleBlock = planTitleBlock(frame, sheetId);
    settings.frame.footer = [frame, titleBlock](int page, int pages) {
        std::vector<BlockPtr> foot{spacerBlock(4), titleBlock};
        for (BlockPtr& b : planPageFooter(frame, page, pages)) foot.push_back(std::move(b));
        return foot;
    };
    document.addPageGroup({drawing}, settings);
}

SvgFont resolveSvgFont(std::string_view, std::string_view, std::string_view weight) {
    return weight == "bold" || weight == "700" ? SvgFont::Bold : SvgFont::Regular;
}

namespace {

// The value of name="…" inside one start tag, or empty.
std::string_view attributeOf(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool start = at > 0 && isSpace(static_cast<unsigned char>(tag[at - 1]));
        const std::size_t eq = at + name.size();
        if (start && eq + 1 < tag.size() && tag[eq] == '=' && (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
            const char quote = tag[eq + 1];
            const std::size_t close = tag.find(quote, eq + 2);
            if (close == std::string_view::npos) return {};
            return tag.substr(eq + 2, close - eq - 2);
        }
        at = eq;
    }
    return {};
}

// The start tag without its font attributes.
std::string withoutFontAttributes(std::string_view tag) {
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
                if (close == std::string_view::npos) break;
                i = close + 1;
                while (!out.empty() && isSpace(static_cast<unsigned char>(out.back()))) out.pop_back();
                dropped = true;
                break;
            }
        }
        if (!dropped) out += tag[i++];
    }
    return out;
}

}  // namespace

std::string withDocumentSvgFonts(std::string_view svg) {
    std::string out;
    out.reserve(svg.size() + svg.size() / 16);
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = svg.find("<text", pos);
        if (open == std::string_view::npos || open + 5 >= svg.size()) break;
        const char after = svg[open + 5];
        const std::size_t close = svg.find('>', open);
        if (close == std::string_view::npos) break;
        out.append(svg.substr(pos, open - pos));
        if (!isSpace(static_cast<unsigned char>(after)) && after != '>' && after != '/') {
            out.append(svg.substr(open, close + 1 - open));
            pos = close + 1;
            continue;
        }
        const std::string_view tag = svg.substr(open, close - open);  // without '>'
        const SvgFont font = resolveSvgFont(attributeOf(tag, "font-family"), attributeOf(tag, "font-style"),
                                            attributeOf(tag, "font-weight"));
        std::string rewritten = withoutFontAttributes(tag);
        const bool selfClosing = !rewritten.empty() && rewritten.back() == '/';
        if (selfClosing) rewritten.pop_back();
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

bool keepsSheetForProfile(std::string_view profile, std::size_t index, std::string_view sheetId) {
    if (profile != "overview") return true;
    return index == 0 || sheetId == "ES1";
}

bool selectsGridRuleSource(bool mediumVoltage, std::string_view title) {
    if (mediumVoltage)
        return title.find("4110") != std::string_view::npos || title.find("BDEW") != std::string_view::npos;
    return title.find("4105") != std::string_view::npos;
}

std::string moduleNumberLabel(const Json& roof, int n) {
    const long long roofIndex = static_cast<long long>(readNumber(jsonAt(roof, "roofIndex")));
    return std::to_string(roofIndex + 1) + "." + std::to_string(n + 1);
}

}  // namespace vantero
