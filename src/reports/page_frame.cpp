/*
 * Gives report pages their common frame and collects them in one document. Header and footer texts
 * come from the project and the demonstration flag and are set anew for each page group.
 * ReportBuild appends or inserts groups and keeps the recorded headings and the length of the
 * first group along the way. The company logo is built separately, as an optional block.
 */
#include "reports/page_frame.hpp"

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/joined_parts.hpp"
#include "document/planning_workflow.hpp"
#include "exports/export_worker.hpp"
#include "reports/document_time.hpp"
#include "reports/print_logo.hpp"
#include "reports/report_blocks.hpp"

namespace vantero {

namespace {

// Unlike a plain string read, this also keeps other values: a project number stored as the number
// 4711 still gets printed.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : reportCellText(value); }

}  // namespace

std::string reportHeaderText(ReportContext& context) {
    const Json& project = context.project();
    std::string prefix;
    // The demonstration mark wins, so a hypothetical plan shown as a demonstration carries only
    // that one.
    if (context.demonstration) {
        prefix = "MUSTERPLANUNG";
    } else if (isHypotheticalPlanning(project)) {
        prefix = "SENSITIVITÄT";
    }
    const std::string installer = textOf(jsonAt(jsonAt(project, "installer"), "name"));
    // An installer name that already leads with the program's name (the
    // presentation's own examples) would read it twice.
    const bool named = installer == "Vantero" || installer.starts_with("Vantero · ");
    return joinedParts({prefix, named ? "" : "Vantero", installer});
}

std::string reportFooterText(ReportContext& context) {
    const Json& date = jsonAt(jsonAt(context.project(), "meta"), "date");
    // A missing or empty project date falls back to the document's own time.
    const std::string day = date.is_string() && !date.get<std::string>().empty()
                                ? germanDateText(date.get<std::string>())
                                : germanLocalDateText(documentTimeMicros());
    return std::string(context.demonstration ? "MUSTERPLANUNG · DEMO · " : "") + "Planungsprognose · " + day;
}

namespace {

// Characters of a project number that still fit beside the header text.
constexpr std::size_t kLongProjectNo = 40;

}  // namespace

// The texts are worked out once here and copied into the callbacks, which therefore need no access
// to the context when pages are drawn.
PageGroupSettings reportPageSettings(ReportContext& context) {
    PageGroupSettings settings;
    settings.size = PageSize::a4();
    settings.margins = {42, 42, 42, 38};
    const std::string header = reportHeaderText(context);
    const std::string footer = reportFooterText(context);
    const std::string projectNo = textOf(jsonAt(jsonAt(context.project(), "meta"), "projectNo"));
    settings.frame.header = [header, projectNo](int, int) {
        BlockPtr left = textBlock(header, 9, false, kDarkBlueGrey);
        left->maxLines = 2;
        // The frame repeats on every page: a project number written over
        // many lines must not push the page content away.
        BlockPtr number = textBlock(projectNo, 8, false, kBlack);
        number->maxLines = 2;
        // A number longer than a usual one shares the line with the
        // installer instead of pushing it out.
        const bool longNumber = utf16Length(projectNo) > kLongProjectNo;
        // Up to 40 UTF-16 units the header text takes the width the number leaves over. From 41 on
        // both get equal shares with a gap of 12.
        BlockPtr row = rowBlock({left, number}, {ColumnWidth::flex(1), longNumber ? ColumnWidth::flex(1) : ColumnWidth{}},
                                VAlign::Center, longNumber ? 12 : 0);
        BlockPtr rule = boxBlock(nullptr, {}, kTeal);
        rule->expand = true;
        rule->height = 1;
        return std::vector<BlockPtr>{row, spacerBlock(12), rule};
    };
    settings.frame.footer = [footer](int page, int pages) {
        BlockPtr row = rowBlock({textBlock(footer, 8, false, kBlack), spacerBlock(0),
                                 textBlock(std::to_string(page) + " / " + std::to_string(pages), 8, false, kBlack)},
                                {ColumnWidth{}, ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center);
        return std::vector<BlockPtr>{spacerBlock(14), row};
    };
    return settings;
}

ReportBuild::ReportBuild(ReportContext& context, DocumentInfo info)
    : context_(context), document_(buildReportTheme(context.regularFont, context.boldFont), std::move(info)) {}

void ReportBuild::addReportPages(const std::vector<BlockPtr>& blocks, std::optional<int> index) {
    // Comes first, so a cancelled export leaves headings and document untouched.
    throwIfExportCancelled();
    // Only appended groups record a heading, and only their first one; a group inserted at an
    // index leaves the list as it is.
    if (!index) {
        for (const BlockPtr& b : blocks) {
            if (b && b->sectionHeading) {
                recordedHeadings_.push_back(b);
                break;
            }
        }
    }
    const int count = document_.addPageGroup(blocks, reportPageSettings(context_), index);
    // The totals match only while this group is the only one with pages. A first group of 3 pages
    // sets 3; a second of 5 makes 8 and changes nothing.
    if (document_.pages().size() == static_cast<std::size_t>(count)) firstGroupPages_ = count;
}

BlockPtr buildCompanyLogo(ReportContext& context) {
    const Json& logo = jsonAt(jsonAt(context.project(), "installer"), "logo");
    // No logo is a normal case and gives a null block; a value of the wrong type is an error.
    if (logo.is_null() || (logo.is_string() && logo.get<std::string>().empty())) return nullptr;
    if (!logo.is_string()) throw FormatError(kLogoUnusable);
    // Whatever goes wrong while reading the image, the caller sees one kind of error with one
    // message.
    try {
        return imageBlock(printLogoImage(logo.get<std::string>()), kLogoBoxWidthPt, kLogoBoxHeightPt);
    } catch (const std::exception&) {
        throw FormatError(kLogoUnusable);
    }
}

void ensureReportResources() {}

}  // namespace vantero
