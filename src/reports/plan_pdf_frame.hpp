#pragma once
// The page frame every page of the electrician plan PDF shares: formats,
// header, footer, text sections, diagram pages with their title block, and
// the small text rules of the plan (cut texts, rule sources, module numbers).
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "reports/page_layout.hpp"
#include "reports/pdf_document.hpp"

namespace vantero {

inline constexpr Insets kPlanPageMargins{45, 24, 45, 15};
inline constexpr Color kPlanNavy{0x0D, 0x2C, 0x40};
inline constexpr Color kPlanNotice{0x61, 0x75, 0x82};
inline constexpr Color kPlanRule{0xDD, 0xE7, 0xEE};
inline constexpr Color kPlanRowFill{0xF4, 0xF8, 0xFB};

// A4 or A3, turned to landscape.
PageSize planPageSize(bool a3);

// What the frame prints besides the page's own content, read once per build.
struct PlanPageFrame {
    Json meta = Json::object();              // the project's meta section
    Json singleLine = Json::object();        // readSingleLineSettings
    Json electricalDesign = Json::object();  // the plan (or its default)
    std::string buildDate;                   // "07.03.2027"
    std::string versionText;                 // the program's version text
};

// The program's own version text.
std::string planVersionText();
// The local date at that instant as TT.MM.JJJJ, the one date form of the documents.
std::string planDateText(std::int64_t micros);

// "offen" for a missing or blank value; whitespace runs become one blank;
// longer than maxChars → its first maxChars − 3 characters and "...".
std::string cutText(const Json& value, std::size_t maxChars = 95);

// The project as every page of the plan names it: title, number, customer
// and address, each whole, blank parts left out ("PV Schulz Birkenweg · 2026-0142 ·
// Familie Schulz · Birkenweg 3, 32839 Steinheim"); "offen" for none.
std::string planProjectText(const Json& meta);
// The plan state of the header: "ELEKTRISCHE PLANUNG · ENTWURF ZUR
// ABSTIMMUNG", the drawing number and revision when given, and the date.
std::string planStateText(const PlanPageFrame& frame);

// The grid operator's connection rules (TAB) as source and date joined by
// separator, the date as TT.MM.JJJJ; "offen" when neither is given.
std::string planTabText(const Json& electricalDesign, std::string_view separator);

// The header of a page width points wide: the project and plan state wrap
// whole, at a smaller size where the header's height needs it.
BlockPtr planPageHeader(const PageLayout& layout, const PlanPageFrame& frame, const std::string& title, double width);
std::string planFooterText(const PlanPageFrame& frame, int page, int pages);
std::vector<BlockPtr> planPageFooter(const PlanPageFrame& frame, int page, int pages);
// The three-cell title block of a diagram page, width points wide: every
// value whole, wrapped in its cell at a smaller size where needed, so the
// block keeps the height the drawing leaves it.
BlockPtr planTitleBlock(const PageLayout& layout, const PlanPageFrame& frame, const std::string& sheetId,
                        double width);

// Blocks flowing over A4 landscape pages with the plan header and footer.
void addPlanSection(PdfDocument& document, const PlanPageFrame& frame, const std::string& title,
                    const std::vector<BlockPtr>& blocks);

struct DiagramBox {
    PageSize page;
    double width = 0;
    double height = 0;
};
// The page and the drawing box of a sheet of w × h.
DiagramBox diagramBox(double w, double h, bool a3);

// One page with the sheet drawn as vectors into its box, centred.
void addDiagramPage(PdfDocument& document, const PlanPageFrame& frame, const std::string& sheetId,
                    const std::string& title, const std::string& svg, double width = 1000, double height = 460,
                    bool a3 = false);

enum class SvgFont { Regular, Bold };
// The document font for an SVG text: bold for the weights "bold" and
// "700", regular for every other; family and style are not looked up.
SvgFont resolveSvgFont(std::string_view family, std::string_view style, std::string_view weight);
// The SVG with every text element's font set to the document font that
// resolveSvgFont gives for it.
std::string withDocumentSvgFonts(std::string_view svg);

// Profile "overview" keeps the first sheet and "ES1"; the others keep all.
bool keepsSheetForProfile(std::string_view profile, std::size_t index, std::string_view sheetId);
// MV: titles with "4110" or "BDEW"; otherwise titles with "4105".
bool selectsGridRuleSource(bool mediumVoltage, std::string_view title);
// "<roofIndex + 1>.<n + 1>".
std::string moduleNumberLabel(const Json& roof, int n);

}  // namespace vantero
