// The electrician plan PDF: frame and diagram boxes, text rules, the
// pre-planning frame and cable block, and whole documents per profile and
// paper checked in the PDF bytes with poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "design/electrical_inputs.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "exports/export_worker.hpp"
#include "single_line/metering_stamp.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "reports/electrician_plan_pdf.hpp"
#include "reports/plan_document.hpp"
#include "reports/plan_pdf_frame.hpp"
#include "reports/plan_pre_planning.hpp"
#include "reports/report_fixture.hpp"
#include "reports/report_theme.hpp"
#include "support/park_sheet_fixtures.hpp"
#include "support/rooftop_sheet_projects.hpp"

namespace vantero {
namespace {

using testing_support::boldFontBytes;
using testing_support::joined;
using testing_support::pageTexts;
using testing_support::popplerOutput;
using testing_support::regularFontBytes;

ExportFonts fonts() { return {regularFontBytes(), boldFontBytes()}; }

// Gives each test its own empty document. The plan builders add their pages to the document they
// are handed, so sharing one between tests would change page counts and footers.
PdfDocument newDocument() {
    DocumentInfo info;
    info.title = "Einpoliger Schaltplan - Netzbetreiber";
    return PdfDocument(buildReportTheme(regularFontBytes(), boldFontBytes()), info);
}

// Walks the block tree depth first, parent before children, so the texts come out in reading
// order. Null children are passed over; the top-level blocks given to textsOf must not be null.
void collectTexts(const Block& block, std::vector<std::string>& out) {
    if (block.kind == BlockKind::Text) out.push_back(block.text);
    for (const BlockPtr& child : block.children)
        if (child) collectTexts(*child, out);
}

std::vector<std::string> textsOf(const std::vector<BlockPtr>& blocks) {
    std::vector<std::string> out;
    for (const BlockPtr& b : blocks) collectTexts(*b, out);
    return out;
}

// The sheet fixtures store only the settings they change; a stored plan
// holds the whole record, as the plan editor writes it.
Json withMeta(Json project) {
    // Lays the fixture's values over the defaults key by key; a nested object replaces its default
    // as a whole. The single-line settings are read afterwards, from the project that already
    // holds the merged design.
    Json design = defaultElectricalDesign();
    for (const auto& [key, value] : project["electricalDesign"].items()) design[key] = value;
    project["electricalDesign"] = design;
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    project["meta"] = Json::object({{"title", "PV Berg Lindenweg"},
                                    {"customerName", "Familie Berg"},
                                    {"projectNo", "2027-017"},
                                    {"customerStreet", "Lindenweg 4"},
                                    {"customerCity", "48143 Münster"}});
    return project;
}

// The saved bytes and the page model of the same document. Tests use one index for both:
// pageTexts(pdf)[i] is what poppler reads from pages[i], which is why some tests first compare the
// two sizes.
struct Built {
    std::string pdf;
    std::vector<Page> pages;
};

// VANTERO_PLAN_PDF_DIR keeps each built file there, to look at its pages.
void keepForLooking(const std::string& pdf) {
    // Counts across all tests of one process, so the files are numbered in build order. It only
    // moves on when the directory is set, and running a subset of the tests shifts the numbers.
    static int n = 0;
    if (const char* dir = std::getenv("VANTERO_PLAN_PDF_DIR")) {
        std::ofstream(std::string(dir) + "/plan-" + std::to_string(++n) + ".pdf", std::ios::binary) << pdf;
    }
}

// The pages are copied into the result because the document ends with this function. They are
// taken after saving, when the document is complete.
Built buildPlan(const Json& project, const std::string& profile, const std::string& paper) {
    PdfDocument document = newDocument();
    buildElectricianPlanPdf(document, project, fonts(), profile, paper);
    Built built;
    built.pdf = savePdfDocument(document);
    built.pages = document.pages();
    keepForLooking(built.pdf);
    return built;
}

TEST(PlanPdfFrame, DiagramBoxesAndPageFormats) {
    struct Case {
        // The box is the page width less 90 points, with the height in proportion: 841.89 − 90 =
        // 751.89 and 751.89 · 460 / 1000 = 345.87. The height is limited to the page height less
        // 189: a drawing of 1000 by 900 would need 676.70 on A4 but gets 595.28 − 189 = 406.28.
        double w, h;
        bool a3;
        double pageW, pageH, boxW, boxH;
    };
    const Case cases[] = {
        {1000, 460, false, 841.89, 595.28, 751.89, 345.87},
        {1200, 640, true, 1190.55, 841.89, 1100.55, 586.96},
        {1000, 460, true, 1190.55, 841.89, 1100.55, 506.25},
        {1000, 900, false, 841.89, 595.28, 751.89, 406.28},
        {1000, 900, true, 1190.55, 841.89, 1100.55, 652.89},
    };
    for (const Case& c : cases) {
        const DiagramBox box = diagramBox(c.w, c.h, c.a3);
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // The expected sizes are written with two decimals, so half of the last digit is the
        // tolerance.
        EXPECT_NEAR(box.page.width, c.pageW, 0.005);
        EXPECT_NEAR(box.page.height, c.pageH, 0.005);
        EXPECT_NEAR(box.width, c.boxW, 0.005);
        EXPECT_NEAR(box.height, c.boxH, 0.005);
    }
}

TEST(PlanPdfFrame, ProjectAndTabLinesLeaveMissingPartsOut) {
    // A missing part takes its separator along. A street of one blank counts as missing, so the
    // city stands alone without a comma in front. Empty text and null are treated alike for the
    // date, and a line with no parts left reads "offen".
    const struct {
        const char* name;
        // Holds the result, not the input: both functions run while the table is being built, and
        // the loop below only compares.
        std::string text;
        const char* expected;
    } cases[] = {
        {"whole project",
         planProjectText(Json::object({{"title", "PV Schulz Birkenweg"}, {"projectNo", "2026-0142"},
                                       {"customerName", "Familie Schulz"}, {"customerStreet", "Birkenweg 3"},
                                       {"customerCity", "32839 Steinheim"}})),
         "PV Schulz Birkenweg · 2026-0142 · Familie Schulz · Birkenweg 3, 32839 Steinheim"},
        {"no street, no number",
         planProjectText(Json::object({{"title", "PV Schulz Birkenweg"}, {"projectNo", ""},
                                       {"customerName", "Familie Schulz"}, {"customerStreet", " "},
                                       {"customerCity", "32839 Steinheim"}})),
         "PV Schulz Birkenweg · Familie Schulz · 32839 Steinheim"},
        {"nothing entered", planProjectText(Json::object()), "offen"},
        {"rules with date", planTabText(Json::object({{"tabSource", "TAB Westnetz"}, {"tabDate", "2026-04-01"}}), " · "),
         "TAB Westnetz · 01.04.2026"},
        {"rules without date", planTabText(Json::object({{"tabSource", "TAB Westnetz"}, {"tabDate", ""}}), " / "),
         "TAB Westnetz"},
        {"no rules", planTabText(Json::object({{"tabSource", ""}, {"tabDate", nullptr}}), " · "), "offen"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

// Checks one page on three levels: the page model for margins and image box, the extracted PDF
// text for the wording, and the frame items for the position of the footer.
TEST(PlanPdfFrame, DiagramPageHasMarginsHeaderTitleBlockAndFooter) {
    PlanPageFrame frame;
    frame.meta = Json::object({{"title", "PV Berg Lindenweg"}, {"projectNo", "2027-017"}, {"customerName", "Familie Berg"}});
    frame.electricalDesign = Json::object({{"gridOperator", "Westnetz"}});
    frame.singleLine = Json::object({{"drawingNo", "SLD-1"}, {"revision", "B"}});
    // Build date and version are set by hand, so the expected texts do not depend on the day or
    // the release.
    frame.buildDate = "07.03.2027";
    frame.versionText = "9.9.9";
    PdfDocument document = newDocument();
    // The drawing has the proportions of the first case in DiagramBoxesAndPageFormats, so its
    // image must come out at 751.89 by 345.87. Its two texts show that bold and normal SVG text
    // both stay readable as text in the PDF.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"460\" viewBox=\"0 0 1000 460\">"
        "<rect x=\"0\" y=\"0\" width=\"1000\" height=\"460\" fill=\"#ffffff\" stroke=\"#182f40\"/>"
        "<text x=\"40\" y=\"60\" font-size=\"30\" font-family=\"NotoSans\" font-weight=\"bold\">Fett</text>"
        "<text x=\"40\" y=\"120\" font-size=\"30\" font-family=\"NotoSans\" font-weight=\"normal\">Normal</text></svg>";
    addDiagramPage(document, frame, "N1", "Netzanschluss", svg);
    ASSERT_EQ(document.pages().size(), 1u);
    const Page& page = document.pages()[0];
    // The left and right margins of 45 are the 90 points that diagramBox takes off the page width.
    EXPECT_DOUBLE_EQ(page.margins.left, 45);
    EXPECT_DOUBLE_EQ(page.margins.top, 24);
    EXPECT_DOUBLE_EQ(page.margins.right, 45);
    EXPECT_DOUBLE_EQ(page.margins.bottom, 15);
    const auto images = testing_support::itemsOf(page.items, PageItem::Kind::Image);
    // The drawing must be a single image item, which the lines below index.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0]->rect.w, 751.89, 0.01);
    EXPECT_NEAR(images[0]->rect.h, 345.87, 0.01);
    EXPECT_NEAR(images[0]->rect.x, 45, 0.01);

    const std::string pdf = savePdfDocument(document);
    const std::string text = joined(pageTexts(pdf));
    for (const char* expected : {"Vantero", "Netzanschluss", "PV Berg Lindenweg · 2027-017 · Familie Berg",
                                 "ELEKTRISCHE PLANUNG · ENTWURF ZUR ABSTIMMUNG · PLAN SLD-1 · REV. B · STAND 07.03.2027",
                                 "Projekt: 2027-017", "offen", "Plan: SLD-1 · Rev. B", "07.03.2027", "Netzbetreiber: Westnetz",
                                 "Blatt N1 · Details / offene Punkte: Anlage", "Planreferenzen sind keine Zählernummern.",
                                 "Einpoliger Schaltplan · Entwurf · Programmversion 9.9.9 · Seite 1 / 1", "Fett", "Normal"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Title block and footer stand at the page foot, below the drawing.
    const PageItem* foot = nullptr;
    // The footer is found by how it begins, since its end holds version and page numbers. It is a
    // frame item, separate from the page's own items in which the image was found.
    for (const PageItem& item : document.pages()[0].frameItems)
        if (item.kind == PageItem::Kind::Text && item.text.rfind("Einpoliger Schaltplan · Entwurf", 0) == 0) foot = &item;
    ASSERT_NE(foot, nullptr);
    // The lower edge of the footer must meet the bottom margin: 595.28 − 15 = 580.28, within one
    // point.
    EXPECT_NEAR(foot->rect.y + foot->rect.h, 595.28 - 15, 1.0);
}

// A long operator name wraps in its title-block cell; the drawing keeps its
// size and the page stays one.
TEST(PlanPdfFrame, LongGridOperatorNameWrapsInTheTitleBlock) {
    const std::string name = "Stadtwerke Musterstadt Netzgesellschaft Strom und Gas mbH & Co. KG, Netzbereich Süd";
    PlanPageFrame frame;
    // Only the project number is given; the test is about the operator's cell, and the remaining
    // parts of the frame may stay empty.
    frame.meta = Json::object({{"projectNo", "2027-017"}});
    frame.electricalDesign = Json::object({{"gridOperator", name}});
    frame.buildDate = "07.03.2027";
    frame.versionText = "9.9.9";
    PdfDocument document = newDocument();
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"460\" "
                            "viewBox=\"0 0 1000 460\"><rect x=\"0\" y=\"0\" width=\"1000\" height=\"460\"/></svg>";
    addDiagramPage(document, frame, "H1", "Netzanschluss", svg);
    ASSERT_EQ(document.pages().size(), 1u);
    const auto images = testing_support::itemsOf(document.pages()[0].items, PageItem::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    // The same height as with a short operator name: the title block must find room for the
    // wrapped lines without taking any from the drawing.
    EXPECT_NEAR(images[0]->rect.h, 345.87, 0.01);
    std::string text = joined(pageTexts(savePdfDocument(document)));
    // Line breaks from wrapping become blanks, so the name can be searched for as one string.
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find("Netzbetreiber: " + name), std::string::npos) << text;
    // Three dots are the mark that cutText leaves, so their absence shows that no text on the page
    // was shortened.
    EXPECT_EQ(text.find("..."), std::string::npos) << text;
}

// Each title-block cell holds its values whole: at 7.2 pt, else smaller
// down to 6 pt; a value not even that holds names where it stands whole.
// The block never grows past the room the drawing leaves it.
TEST(PlanPdfFrame, TitleBlockCellsWrapWholeAtASmallerSize) {
    // The two sizes are bounds for the chosen font size. The short street has 7.2 as both, so it
    // may not shrink at all; the long street has at most 7.0, so it must really have shrunk; the
    // last case may end anywhere in the range.
    struct Case {
        const char* name;
        std::string street;
        double largest;
        double smallest;
        bool whole;
    };
    // Each round adds 27 characters, so the loop stops after 34 rounds at 918, far more than the
    // cell holds even at the smallest size.
    std::string beyond;
    while (beyond.size() < 900) beyond += "Hinterhaus links Aufgang C ";
    const Case cases[] = {
        {"short", "Lindenweg 4", 7.2, 7.2, true},
        {"long street", "Am Oberen Mühlenbach gegenüber dem Gemeindehaus, Hinterhaus links, Aufgang C 17a, "
                        "Zufahrt über den Wirtschaftsweg hinter der Scheune, Klingel Werkstatt, Lieferungen bitte nur "
                        "werktags zwischen sieben und sechzehn Uhr über das Hoftor an der Nordseite",
         7.0, 6.0, true},
        {"beyond the cell", beyond, 7.2, 6.0, false},
    };
    PdfDocument document = newDocument();
    // The width a diagram page leaves for the block: A4 landscape less 45 points on either side.
    const double width = planPageSize(false).width - 90;
    for (const Case& c : cases) {
        PlanPageFrame frame;
        frame.meta = Json::object({{"projectNo", "2027-017"}, {"customerStreet", c.street}, {"customerCity", "48143 Münster"}});
        frame.buildDate = "07.03.2027";
        const BlockPtr block = planTitleBlock(document.layout(), frame, "E1", width);
        // The limit holds for the last case as well: too much text must lead to the pointer to the
        // header, not to a taller block.
        EXPECT_LE(document.layout().layout(*block, width).h, 65.0) << c.name;
        // Goes down the first child on three levels to the text with the project data. Using at
        // instead of an index makes a changed block structure throw, rather than read past the
        // end.
        const Block& project = *block->children.at(0)->children.at(0)->children.at(0);
        EXPECT_LE(project.fontSize, c.largest) << c.name;
        EXPECT_GE(project.fontSize, c.smallest) << c.name;
        // The checks below read the text stored in the block, not the drawn lines. A line limit
        // that clips on paper would pass them, so it is ruled out here.
        EXPECT_EQ(project.maxLines, 0) << c.name;
        // This check and the next are a pair: either the street stands whole or the pointer to the
        // header takes its place, never both and never neither.
        EXPECT_EQ(project.text.find(c.street) != std::string::npos, c.whole) << c.name;
        EXPECT_EQ(project.text.find("siehe Kopfzeile") != std::string::npos, !c.whole) << c.name;
        // Number and city are kept in all cases; only the street gives way when the cell is too
        // small.
        EXPECT_NE(project.text.find("Projekt: 2027-017"), std::string::npos) << c.name;
        EXPECT_NE(project.text.find("48143 Münster"), std::string::npos) << c.name;
    }
}

TEST(PlanPdfFrame, CutTextAndFooterText) {
    const std::string hundred(100, 'a');
    const std::string ninetyFive(95, 'b');
    // The limit includes the three dots: 100 letters at a limit of 95 keep 92, and exactly 95 stay
    // as they are. Characters are counted, not bytes: "Müllers..." has 10 characters but 11 bytes
    // in UTF-8. Runs of white space shrink to one blank, also at the ends, where the blank is
    // kept. Null, a number and blank text all read "offen".
    const struct {
        Json value;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {Json(), 95, "offen"},
        {Json(""), 95, "offen"},
        {Json("  \t "), 95, "offen"},
        {Json(12), 95, "offen"},
        {Json(hundred), 95, std::string(92, 'a') + "..."},
        {Json(ninetyFive), 95, ninetyFive},
        {Json("Haus\n\nBerg"), 95, "Haus Berg"},
        {Json(" Haus  \t Berg "), 95, " Haus Berg "},
        {Json("Müllerstraße 12"), 10, "Müllers..."},
    };
    for (const auto& c : cases) EXPECT_EQ(cutText(c.value, c.max), c.expected) << c.value.dump();
    PlanPageFrame frame;
    // The version is taken from the program and used in the expected text too, so a new release
    // does not break this check.
    frame.versionText = planVersionText();
    EXPECT_EQ(planFooterText(frame, 3, 12),
              "Einpoliger Schaltplan · Entwurf · Programmversion " + planVersionText() + " · Seite 3 / 12");
    // The release a person reads, without the build number.
    EXPECT_EQ(planVersionText().find('+'), std::string::npos);
    EXPECT_FALSE(planVersionText().empty());
}

TEST(PlanPdfFrame, SvgFontsSheetFilterRuleSourcesAndModuleNumbers) {
    // The weight alone decides: "bold" and "700" give the bold font whatever the family and style,
    // so italic Arial also ends up as bold. Other weights, even "600" and "bolder", fall back to
    // regular.
    EXPECT_EQ(resolveSvgFont("NotoSans", "normal", "bold"), SvgFont::Bold);
    EXPECT_EQ(resolveSvgFont("Arial", "italic", "700"), SvgFont::Bold);
    for (const char* weight : {"normal", "400", "600", "bolder", ""})
        EXPECT_EQ(resolveSvgFont("NotoSans", "", weight), SvgFont::Regular) << weight;
    // Existing font attributes are replaced, with "700" turned into the word "bold", and a text
    // element without them gets the full set. The textPath element must stay untouched although
    // its name also begins with "text".
    EXPECT_EQ(withDocumentSvgFonts("<svg><text x=\"1\" font-family=\"NotoSans\" font-weight=\"700\">A</text>"
                                   "<textPath/><text y=\"2\">B</text></svg>"),
              "<svg><text x=\"1\" font-family=\"Noto Sans\" font-style=\"normal\" font-weight=\"bold\">A</text>"
              "<textPath/><text y=\"2\" font-family=\"Noto Sans\" font-style=\"normal\" "
              "font-weight=\"normal\">B</text></svg>");

    const std::vector<std::string> ids{"H1", "E1", "ES1", "S1"};
    std::vector<std::string> overview, plans;
    // Position and name are both passed because the overview uses both: H1 is kept as the first
    // sheet, whatever its name, and ES1 because of its name. The "plans" profile keeps all four.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (keepsSheetForProfile("overview", i, ids[i])) overview.push_back(ids[i]);
        if (keepsSheetForProfile("plans", i, ids[i])) plans.push_back(ids[i]);
    }
    EXPECT_EQ(overview, (std::vector<std::string>{"H1", "ES1"}));
    EXPECT_EQ(plans, ids);

    std::vector<std::string> lv, mv;
    for (const auto& source : planRuleSources()) {
        // The first 14 characters are enough to tell the sources apart, for instance "VDE-AR-N
        // 4105:", and leave out the edition, so a newer edition does not break the test.
        if (selectsGridRuleSource(false, source.first)) lv.push_back(source.first.substr(0, 14));
        if (selectsGridRuleSource(true, source.first)) mv.push_back(source.first.substr(0, 14));
    }
    EXPECT_EQ(lv, (std::vector<std::string>{"VDE-AR-N 4105:"}));
    EXPECT_EQ(mv, (std::vector<std::string>{"VDE-AR-N 4110:", "BDEW Muster-TA"}));

    // Both numbers count from 0 in the data and from 1 on the plan: roof 1, module 4 becomes
    // "2.5".
    EXPECT_EQ(moduleNumberLabel(Json::object({{"roofIndex", 1}}), 4), "2.5");
    EXPECT_EQ(moduleNumberLabel(Json::object({{"roofIndex", 0}}), 0), "1.1");
}

TEST(PlanPrePlanning, FiguresAndCableBlocks) {
    // The kind of figure sets the decimals: two for power, one for voltage, and none for a whole
    // cross section. Null reads "offen", and text entered instead of a number is passed on
    // unchanged.
    EXPECT_EQ(formatFigureOrOpen(Json(12.5), Figure::PowerKw), "12,50");
    EXPECT_EQ(formatFigureOrOpen(Json(3), Figure::CrossSection), "3");
    EXPECT_EQ(formatFigureOrOpen(Json(20000.0), Figure::Voltage), "20.000,0");
    EXPECT_EQ(formatFigureOrOpen(Json(), Figure::Current), "offen");
    EXPECT_EQ(formatFigureOrOpen(Json("ca. 4"), Figure::Current), "ca. 4");

    Json cable = newCableRecord("c1");
    // Only the length is filled in on top of a new record, so the evaluation has to list what is
    // still missing instead of giving results.
    cable["length"] = 40.0;
    const std::vector<std::string> open = textsOf(cableEvaluationBlock(cable));
    // Guards front, [1] and back below, so that these are three different entries.
    ASSERT_GE(open.size(), 3u);
    EXPECT_EQ(open.front(), "Länge 40 m");
    EXPECT_EQ(open[1].rfind("Offen / prüfen: ", 0), 0u) << open[1];
    EXPECT_EQ(open.back(), "Zusätzlich prüfen: Spannungsfestigkeit, Abschaltbedingungen, Selektivität, PE/PEN, "
                           "Oberschwingungen, Anschlüsse und örtliche Bedingungen.");

    Json segmented = newCableRecord("c2");
    // Covers the gaps within a segment: a base current of null prints as "offen A", and a source
    // of blanks only as "offen". The factors 1.0 and 1 both print as "1".
    segmented["segments"] = Json::array(
        {Json::object({{"length", 12.5}, {"section", 10}, {"parallel", 1}, {"temperature", 30}, {"izBase", nullptr},
                       {"temperatureFactor", 1.0}, {"groupFactor", 0.8}, {"installationFactor", 1}, {"installation", "C"},
                       {"source", "  "}})});
    // The evaluation is handed in rather than calculated, so the test covers only the wording and
    // rounding: 1.234 becomes 1,23 % and 56.789 becomes 56,8 W. With no issues listed, the line
    // about open points must be missing from the result.
    const Json evaluation = Json::object({{"length", 12.5},
                                          {"complete", true},
                                          {"dropPercent", 1.234},
                                          {"lossW", 56.789},
                                          {"weakestIz", 41.0},
                                          {"assumption", "Verlegeart C."},
                                          {"shortCircuitSection", 2.5},
                                          {"issues", Json::array()}});
    const std::vector<std::string> done = textsOf(cableEvaluationBlock(segmented, evaluation));
    // The whole list is compared, so order and number of the lines count too. The closing advice
    // does not depend on the input and is taken from the first cable's result.
    const std::vector<std::string> expected{
        "Länge 12,5 m · Spannungsänderung 1,23 % · Verlust 56,8 W",
        "Abschnitt 1: 12,5 m · 10 mm² · 1 parallel · 30 °C\nBasis-Iz offen A · Faktoren 1 / 0,8 / "
        "1\nC · offen",
        "Kleinste Gesamtstrombelastbarkeit: 41,0 A. Verlegeart C.",
        "Adiabatischer Mindestquerschnitt: 2,5 mm²",
        open.back(),
    };
    EXPECT_EQ(done, expected);
}

TEST(PlanPrePlanning, PagesCountTheWholeDocument) {
    Json project = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-backup-transfer"));
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    PdfDocument document = newDocument();
    buildElectricianPlanPdf(document, project, fonts(), "overview", "auto");
    // Read before the section is added, so the expected numbers follow from the plan's own length
    // and no page count is fixed here.
    const int planPages = static_cast<int>(document.pages().size());
    // A single heading is enough content for exactly one more page.
    addPrePlanningSection(document, project, {prePlanningHeading("Bestehender Zählerschrank")});
    const std::string pdf = savePdfDocument(document);
    const std::vector<std::string> pages = pageTexts(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), planPages + 1);
    const std::string& last = pages.back();
    EXPECT_NE(last.find("Sonnenbau GmbH · PV Berg Lindenweg · 2027-017 · Familie Berg"), std::string::npos) << last;
    EXPECT_NE(last.find("ELEKTRISCHE VORPLANUNG · ENTWURF ZUR ABSTIMMUNG"), std::string::npos) << last;
    EXPECT_NE(last.find("Elektrische Vorplanung · Seite " + std::to_string(planPages + 1) + " / " +
                        std::to_string(planPages + 1)),
              std::string::npos)
        << last;
    // Page 1 was added before the section existed, yet its footer must name the new total. The
    // total can therefore only be filled in once all pages are there.
    EXPECT_NE(pages.front().find("Seite 1 / " + std::to_string(planPages + 1)), std::string::npos);
    // The added page is A4 portrait, whereas the plan's text sections are landscape.
    const std::string sizes = popplerOutput(pdf, "pdfinfo -f " + std::to_string(planPages + 1) + " -l " +
                                                     std::to_string(planPages + 1) + " {}");
    EXPECT_NE(sizes.find("595.276 x 841.89"), std::string::npos) << sizes;
}

TEST(ElectricianPlanPdf, RefusesBeforeAnyPage) {
    Json notSelected = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-lv-open"));
    notSelected["electricalDesign"]["enabled"] = false;
    Json invalid = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-lv-open"));
    invalid["electricalDesign"]["voltageLevel"] = "hv";
    // Each refusal gets a new document. That way the check for no pages after the catch speaks for
    // that one project.
    for (const auto& [project, sentence] :
         std::vector<std::pair<Json, std::string>>{{notSelected, "Elektrikerplan nicht ausgewählt."}, {invalid, "Anschlussebene unbekannt."}}) {
        PdfDocument document = newDocument();
        try {
            buildElectricianPlanPdf(document, project, fonts());
            // Reached only if the builder returns normally. Without this line a missing refusal
            // would be noticed just by the pages left in the document.
            ADD_FAILURE() << "no refusal";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), sentence);
        }
        EXPECT_TRUE(document.pages().empty());
    }
    PdfDocument document = newDocument();
    EXPECT_THROW(buildElectricianPlanPdf(document, notSelected, fonts(), "alles"), FormatError);
}

TEST(ElectricianPlanPdf, OverviewKeepsFirstSheetAndBackupSheetThenStatus) {
    const Json project = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-backup-transfer"));
    const Built built = buildPlan(project, "overview", "auto");
    const std::vector<std::string> pages = pageTexts(built.pdf);
    // The bytes and the page model must agree on the number of pages before the first three are
    // read by index.
    ASSERT_EQ(pages.size(), built.pages.size());
    ASSERT_GE(pages.size(), 3u);
    // U1 is the first sheet of this plant, ES1 its backup power sheet.
    EXPECT_NE(pages[0].find("Blatt U1 ·"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("Blatt ES1 ·"), std::string::npos) << pages[1];
    EXPECT_NE(pages[2].find("Planstand und offene Angaben"), std::string::npos) << pages[2];
    EXPECT_NE(pages[2].find("Auswahl: Übersicht · Programmversion "), std::string::npos);
    // Backup power selected, no planned wiring: the concept block stands once.
    const std::string all = joined(pages);
    // Searching from the front and from the back must find the same place, which means the heading
    // occurs once. Both searches would also agree on npos if it were missing, so its presence is
    // checked first.
    const std::string heading = "Ersatzstrom · Herstellerkonzept und Verbraucherzuordnung";
    EXPECT_NE(all.find(heading), std::string::npos);
    EXPECT_EQ(all.find(heading), all.rfind(heading));
    EXPECT_NE(all.find("Ersatzstrom-/Umschalteinrichtung · Typ und Kennung: Umschalter 3-polig"), std::string::npos);
    EXPECT_NE(all.find("• Ausführung, Messanordnung, Schutz-/Trennstellen und Bemessungen mit dem konkreten "
                       "Netzbetreiberkonzept abgleichen."),
              std::string::npos);
}

// The overview drops many sections, but the planned wiring has to remain in all three profiles.
TEST(ElectricianPlanPdf, PlannedWiringSectionInEveryProfile) {
    const Json project = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-planned-generation"));
    for (const char* profile : {"full", "plans", "overview"}) {
        const std::string all = joined(pageTexts(buildPlan(project, profile, "auto").pdf));
        SCOPED_TRACE(profile);
        EXPECT_NE(all.find("Geplante Geräte- und Stringzuordnung"), std::string::npos);
        // The string's name and the module count are left open, while the inverter and the form of
        // the line are fixed. The module numbers start at 1.1, as moduleNumberLabel gives for roof
        // 0, module 0.
        EXPECT_TRUE(std::regex_search(all, std::regex("String \\S+ · \\d+ Module an WR 1, MPPT \\d")));
        EXPECT_TRUE(std::regex_search(all, std::regex("Modulnummern: 1\\.1, 1\\.2")));
    }
}

TEST(ElectricianPlanPdf, FullRooftopPlanTextsFontsAndInk) {
    Json project = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-backup-transfer"));
    // A whole number and a decimal are used on purpose; both must print with two decimals, as
    // 30,00 and 29,50 kW.
    project["electricalDesign"]["connectionKw"] = 30;
    project["electricalDesign"]["exportKw"] = 29.5;
    // Installation and source are left as the new record has them and must read "offen · offen".
    // The conductor is not set here either, so "Kupfer" in the expected text comes from the
    // record's defaults.
    Json cable = newCableRecord("W-1");
    cable["name"] = "Hauszuleitung";
    cable["from"] = "HAK";
    cable["to"] = "ZS";
    cable["length"] = 12.5;
    project["electricalDesign"]["cables"] = Json::array({cable});
    const Built built = buildPlan(project, "full", "auto");
    const std::vector<std::string> pages = pageTexts(built.pdf);
    const std::string all = joined(pages);
    const int count = static_cast<int>(pages.size());
    for (const char* title :
         {"Schaltzeichen und Planbezeichnungen", "Betriebsmittel und Verbindungen",
          "Schutzkonzept und fachliche Grundlagen", "Messkonzept · Auswahlhilfe",
          "Planstand, Bemessungen und Nachweise", "Leitungszuordnung", "MS-Netzanschluss: Ein Einspeisefeld",
          "Bezugsleistung: 30,00 kW · Einspeiseleistung: 29,50 kW", "Not- und Ersatzstrom",
          "Hauptmessung: Nach Messkonzept / noch abzustimmen", "Hauszuleitung · von HAK nach ZS", "Drehstrom · Kupfer",
          "12,5 m inkl. Zuschlag", "Verlegung / Quelle: offen · offen", "Mess-, Auslöse- und Steuerverbindungen",
          "Eigentumsgrenze im Plan: Eigentumsgrenze noch offen"})
        EXPECT_NE(all.find(title), std::string::npos) << title;
    // The project state and the build date differ between runs or projects, so only their form is
    // checked: 16 hexadecimal digits, and day, month and year in German order.
    EXPECT_TRUE(std::regex_search(all, std::regex("Technischer Projektstand: [0-9a-f]{16} Bearbeiter")));
    EXPECT_TRUE(std::regex_search(all, std::regex("Erstellt: \\d{2}\\.\\d{2}\\.\\d{4} · Programmversion ")));
    // This house has no shared supply section, so the directory of unit outlets must not appear.
    // SharedSupplyUnitPagesPerProfileAndPaper covers a project that has one.
    EXPECT_EQ(all.find("Verzeichnis der Miet- und Nutzungsabgänge"), std::string::npos);
    EXPECT_NE(pages[2].find("Seite 3 / " + std::to_string(count)), std::string::npos);
    // The title block of every diagram page names the project by its number and address.
    for (const char* line : {"Projekt: 2027-017", "Lindenweg 4", "48143 Münster"})
        EXPECT_NE(pages[0].find(line), std::string::npos) << line << "\n" << pages[0];
    // Every page, diagram or text, names the project with its title, customer, address and plan state.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("PV Berg Lindenweg · 2027-017 · Familie Berg · Lindenweg 4, 48143 Münster"),
                  std::string::npos)
            << i << "\n" << pages[i];
        EXPECT_NE(pages[i].find("ENTWURF ZUR ABSTIMMUNG"), std::string::npos) << i;
    }
    // Text section pages are A4 landscape.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // This sentence stands in the title block, so it marks the diagram pages. They are passed
        // over here because their paper can differ from that of the text sections.
        if (pages[i].find("Planreferenzen sind keine Zählernummern.") != std::string::npos) continue;
        EXPECT_NEAR(built.pages[i].size.width, 841.89, 0.01);
        EXPECT_NEAR(built.pages[i].size.height, 595.28, 0.01);
    }
    EXPECT_EQ(testing_support::inkedPageCount(built.pdf), count);
    const std::string fontList = popplerOutput(built.pdf, "pdffonts {}");
    std::vector<std::string> fontLines;
    std::istringstream lines(fontList);
    // Keeps only the lines that name the document fonts. pdffonts prints two header lines first,
    // hence the + 2 in the count below: one foreign font would make the total larger than
    // expected.
    for (std::string line; std::getline(lines, line);)
        if (line.find("NotoSans") != std::string::npos) fontLines.push_back(line);
    // Only the document fonts, embedded as subsets (texts and SVG texts
    // each get their own subset of the same file); Noto Sans Math draws the
    // arrows of the sheets.
    EXPECT_EQ(fontLines.size() + 2, static_cast<std::size_t>(std::count(fontList.begin(), fontList.end(), '\n')))
        << fontList;
    // The plus sign follows the tag that PDF puts before the name of a subset font, so a fully
    // embedded font would not match.
    EXPECT_NE(fontList.find("+NotoSans-Bold "), std::string::npos) << fontList;
    EXPECT_NE(fontList.find("+NotoSans-Regular "), std::string::npos) << fontList;
    for (const std::string& line : fontLines) {
        EXPECT_TRUE(line.find("+NotoSans-Bold ") != std::string::npos ||
                    line.find("+NotoSans-Regular ") != std::string::npos ||
                    line.find("+NotoSansMath-Regular ") != std::string::npos)
            << line;
        // The two columns say that the font is embedded and that it is a subset. A font that is
        // only referenced could look different on another computer.
        EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;
    }
}

// Long names stand whole in the header, the title block and the sheets:
// wrapped, at a smaller size where needed, never cut; the pages keep their size.
TEST(ElectricianPlanPdf, LongNamesStandWholeOnEveryPage) {
    const std::string street = "Am Oberen Mühlenbach gegenüber dem Gemeindehaus, Hinterhaus links, Aufgang C 17a";
    const std::string author = "Dipl.-Ing. (FH) Maximiliane Müller-Lüdenscheidt, Elektrotechnikermeisterin, Planungsbüro Nord";
    const std::string projectNo = "PV-2027-Nordrhein-Westfalen-Münster-Lindenweg-0017-Nachtrag-B";
    const std::string operatorName =
        "Stadtwerke Musterstadt Netzgesellschaft mbH & Co. KG Verteilnetz Nord und Süd, Netzbereich Münsterland";
    const std::string inverter = "Hybrid-Wechselrichter 10 kW dreiphasig mit Notstromumschaltung";
    Json project = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-backup-transfer"));
    project["meta"]["customerStreet"] = street;
    project["meta"]["projectNo"] = projectNo;
    project["electricalDesign"]["gridOperator"] = operatorName;
    project["electricalDesign"]["singleLine"]["author"] = author;
    project["electrical"]["selected"]["inverter"]["name"] = inverter;
    // Stored again after the inverter's name has changed, so that the fingerprint is taken from
    // the project as it now stands.
    project["electrical"]["fingerprint"] = serializeElectricalInputs(project);
    const Built built = buildPlan(project, "full", "auto");
    // The same plant with its short names serves as the measure: the page count, drawing boxes and
    // page heights must not differ from it.
    const Built plain = buildPlan(withMeta(rooftop_sheet_projects::fixtureProject("rooftop-backup-transfer")), "full", "auto");
    const std::vector<std::string> pages = pageTexts(built.pdf);
    // pdftotext joins a word broken after its hyphen at a line end without the hyphen.
    const auto squeezed = [](std::string text) {
        // Hyphens and white space are dropped altogether, so it no longer matters where a name was
        // wrapped. Both the page and the name searched for must go through this. The cast is
        // needed because bytes of umlauts can be negative as char, which isspace does not allow.
        std::erase_if(text, [](char c) { return c == '-' || std::isspace(static_cast<unsigned char>(c)); });
        return text;
    };
    // The loop reads both page lists with the same index, so different lengths must stop the test
    // here.
    ASSERT_EQ(built.pages.size(), plain.pages.size());
    // Without this flag the title block checks could be passed over on every page and the test
    // would still succeed.
    bool sawDiagram = false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string page = squeezed(pages[i]);
        // A cut could be marked by three dots or by the single ellipsis character, so both are
        // ruled out.
        EXPECT_EQ(pages[i].find("..."), std::string::npos) << i << "\n" << pages[i];
        EXPECT_EQ(pages[i].find("…"), std::string::npos) << i << "\n" << pages[i];
        // The header of every page.
        for (const std::string& whole : {projectNo, street})
            EXPECT_NE(page.find(squeezed(whole)), std::string::npos) << i << ": " << whole << "\n" << pages[i];
        if (pages[i].find("Planreferenzen sind keine Zählernummern.") == std::string::npos) continue;
        // A diagram page: its title block, the drawing keeping its box.
        sawDiagram = true;
        for (const std::string& whole : {"Projekt:" + projectNo, author, "Netzbetreiber:" + operatorName})
            EXPECT_NE(page.find(squeezed(whole)), std::string::npos) << i << ": " << whole << "\n" << pages[i];
        // The pointer to the header appears when a cell cannot hold its value. These names are
        // long but must still fit at a smaller size.
        EXPECT_EQ(page.find("sieheKopfzeile"), std::string::npos) << i;
        const auto images = testing_support::itemsOf(built.pages[i].items, PageItem::Kind::Image);
        const auto plainImages = testing_support::itemsOf(plain.pages[i].items, PageItem::Kind::Image);
        ASSERT_EQ(images.size(), 1u) << i;
        ASSERT_EQ(plainImages.size(), 1u) << i;
        // Height and position are both compared: a header that grew with the long names would push
        // the drawing down without changing its size.
        EXPECT_NEAR(images[0]->rect.h, plainImages[0]->rect.h, 0.01) << i;
        EXPECT_NEAR(images[0]->rect.y, plainImages[0]->rect.y, 0.01) << i;
        EXPECT_NEAR(built.pages[i].size.height, plain.pages[i].size.height, 0.01) << i;
    }
    EXPECT_TRUE(sawDiagram);
    // The inverter's name is looked for in the whole document, since it stands on the sheets that
    // show the device and not on every page.
    EXPECT_NE(squeezed(joined(pages)).find(squeezed(inverter)), std::string::npos);
}

TEST(ElectricianPlanPdf, SignalConnectionHeadingNeverStandsAlone) {
    const std::string heading = "Mess-, Auslöse- und Steuerverbindungen";
    const std::string none = "Im Plan sind keine Mess-, Auslöse- oder Steuerverbindungen dargestellt.";
    struct Case {
        const char* fixture;
        bool signals;
    };
    // The plain house has no signal connections; the backup plant has its NA protection's.
    for (const Case c : {Case{"rooftop-lv-open", false}, Case{"rooftop-backup-transfer", true}}) {
        const Built built = buildPlan(withMeta(rooftop_sheet_projects::fixtureProject(c.fixture)), "full", "auto");
        // The text run after the heading stands on the heading's page.
        std::string below;
        for (const Page& page : built.pages) {
            // Starts anew on each page. If the heading were the last text on its page, nothing
            // would be taken from the next one; the result would stay empty and fail both branches
            // below.
            bool seen = false;
            for (const PageItem& item : page.items) {
                if (item.kind != PageItem::Kind::Text) continue;
                // Comes before the line that sets seen, so the heading itself is never taken as
                // the text that follows it. Only the first text after it is kept.
                if (seen && below.empty()) below = item.text;
                seen = seen || item.text == heading;
            }
            if (seen) break;
        }
        // With signals the whole text item must match, so extra words at either end would fail.
        // The four kinds are the German names that may stand at the end.
        if (c.signals) {
            // The connection by its devices and German kind, no port words.
            EXPECT_TRUE(std::regex_match(below, std::regex("W\\d+ · von [-A-Z0-9]+ nach [-A-Z0-9]+ · "
                                                           "(Messsignal|Auslösung|Regelung / Steuerung|Schutz-Hilfsenergie)")))
                << c.fixture << ": " << below;
        } else {
            EXPECT_EQ(below, none) << c.fixture;
        }
        // The sentence is searched for in the whole PDF as well: it must appear exactly when the
        // plant has no signal connections.
        EXPECT_EQ(joined(pageTexts(built.pdf)).find(none) != std::string::npos, !c.signals) << c.fixture;
    }
}

TEST(ElectricianPlanPdf, PowerTexts) {
    // A whole number and the same value as a decimal must read alike. 1043.5 also shows the
    // thousands point, and 0 counts as not entered.
    const struct {
        Json value;
        std::string expected;
    } cases[] = {{Json(30), "Bezugsleistung: 30,00 kW"},
                 {Json(30.0), "Bezugsleistung: 30,00 kW"},
                 {Json(1043.5), "Bezugsleistung: 1.043,50 kW"},
                 {Json(0), "Bezugsleistung: offen"}};
    for (const auto& c : cases) {
        Json project = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-lv-open"));
        project["electricalDesign"]["connectionKw"] = c.value;
        const std::string all = joined(pageTexts(buildPlan(project, "full", "auto").pdf));
        // The separator and the next label are part of the search, so nothing may stand between
        // the value and them.
        EXPECT_NE(all.find(c.expected + " · Einspeiseleistung: "), std::string::npos) << c.value.dump();
    }
}

TEST(ElectricianPlanPdf, SharedSupplyUnitPagesPerProfileAndPaper) {
    Json project = withMeta(rooftop_sheet_projects::fixtureProject("rooftop-lv-open"));
    project["ggv"] = rooftop_sheet_projects::ggvSection(5);
    struct Case {
        const char* profile;
        const char* paper;
        // Null for the overview, which leaves the unit sheets out. The other two profiles word the
        // title differently, so each has its own text here.
        const char* unitTitle;
        bool a3;
    };
    for (const Case& c : {Case{"full", "auto", "GGV · Miet- und Nutzungsabgänge M2", false},
                          Case{"plans", "a3", "GGV · Nutzungsabgänge M2", true},
                          Case{"overview", "a3", nullptr, true}}) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.paper);
        const Built built = buildPlan(project, c.profile, c.paper);
        const std::vector<std::string> pages = pageTexts(built.pdf);
        const std::string all = joined(pages);
        if (c.unitTitle) {
            // The units have to fill two sheets: M2 must be there and M3 must not. This pins how
            // they are divided as well as the title.
            EXPECT_NE(all.find(c.unitTitle), std::string::npos);
            EXPECT_NE(all.find("Blatt M2 ·"), std::string::npos);
            EXPECT_EQ(all.find("Blatt M3 ·"), std::string::npos);
        } else {
            EXPECT_EQ(all.find("Nutzungsabgänge M1"), std::string::npos);
        }
        // Meters and the wallbox assignment are listed in the text sections, which are checked
        // only for the full profile.
        if (std::string(c.profile) == "full") {
            EXPECT_NE(all.find("Z1 · "), std::string::npos);
            EXPECT_NE(all.find("Wallbox ist diesem Zähler zugeordnet"), std::string::npos);
        }
        // Diagram pages carry a title block: with paper a3 every one is A3,
        // with auto the unit pages are A4; text sections stay A4.
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The sentence from the title block marks a diagram page, and a sheet name beginning
            // with M marks a unit page.
            const bool diagram = pages[i].find("Planreferenzen sind keine Zählernummern.") != std::string::npos;
            const bool unit = pages[i].find("Blatt M") != std::string::npos;
            const double width = built.pages[i].size.width;
            // Diagram pages other than the unit pages are not measured when the paper is "auto",
            // because the plan may choose their size itself. Text pages always fall into the
            // second branch, also in the a3 cases.
            if (c.a3 && diagram) {
                EXPECT_NEAR(width, 1190.55, 0.01) << pages[i].substr(0, 80);
            } else if (!diagram || unit) {
                EXPECT_NEAR(width, 841.89, 0.01) << pages[i].substr(0, 80);
            }
        }
        // The last page is a text section in each profile, so poppler must report A4 landscape for
        // it even when the diagrams are A3. poppler prints the height as 595.276, the page model
        // rounds it to 595.28.
        const std::string last = std::to_string(pages.size());
        const std::string sizes = popplerOutput(built.pdf, "pdfinfo -f 1 -l " + last + " {}");
        EXPECT_TRUE(std::regex_search(sizes, std::regex("Page +" + last + " size: +841.89 x 595.276"))) << sizes;
        if (c.a3) {
            EXPECT_TRUE(std::regex_search(sizes, std::regex("Page +1 size: +1190.55 x 841.89"))) << sizes;
        }
        EXPECT_EQ(testing_support::inkedPageCount(built.pdf), static_cast<int>(pages.size()));
    }
}

TEST(ElectricianPlanPdf, ParkSectionsAndRuleSources) {
    using namespace park_sheet_fixtures;
    for (const char* voltage : {"lv", "mv"}) {
        SCOPED_TRACE(voltage);
        // The same small park with one station and one block is built for both voltages, so
        // differences in the text come from the voltage alone.
        Json project = withMeta(parkProject(voltage, Json::array({station("s1", "Station 1")}),
                                            Json::array({block("b1", "s1")})));
        project["electricalDesign"]["tabSource"] = "TAB 2026";
        const Built built = buildPlan(project, "full", "auto");
        const std::vector<std::string> pages = pageTexts(built.pdf);
        const std::string all = joined(pages);
        EXPECT_NE(pages[0].find("Blatt P1 ·"), std::string::npos);
        // With automatic paper the park's first sheet is A3, unlike the unit sheets of a house,
        // which stay A4.
        EXPECT_NEAR(built.pages[0].size.width, 1190.55, 0.01);
        for (const char* text : {"Blattverzeichnis und Zeichenerklärung", "So lesen Sie den Plan",
                                 "Betriebsmittelverzeichnis", "Kennung / Blatt", "Netzanschluss und offene Nachweise",
                                 "TAB 2026", "Noch zu klären", "Fachliche Grundlagen"})
            EXPECT_NE(all.find(text), std::string::npos) << text;
        const std::size_t lv = all.find("VDE-AR-N 4105:2026-03");
        const std::size_t mv = all.find("VDE-AR-N 4110:2023-09");
        const std::size_t bdew = all.find("BDEW Muster-TAB Mittelspannung 2026");
        // Each voltage level names its own grid rules and must leave out those of the other: one
        // source for low voltage, two for medium voltage.
        if (std::string(voltage) == "lv") {
            EXPECT_NE(lv, std::string::npos);
            EXPECT_EQ(mv, std::string::npos);
            EXPECT_EQ(bdew, std::string::npos);
        } else {
            EXPECT_EQ(lv, std::string::npos);
            // Both places must exist before their order is compared, because npos would make the
            // comparison meaningless.
            ASSERT_NE(mv, std::string::npos);
            ASSERT_NE(bdew, std::string::npos);
            EXPECT_LT(mv, bdew);
        }
        // These headings belong to sections for houses and must not find their way into a park's
        // plan.
        EXPECT_EQ(all.find("Wärmepumpenkaskade"), std::string::npos);
        EXPECT_EQ(all.find("Schaltzeichen und Planbezeichnungen"), std::string::npos);
        EXPECT_EQ(testing_support::inkedPageCount(built.pdf), static_cast<int>(pages.size()));
    }
}

// The park's lines carry their conductor in words on the sheets and in the
// equipment list, never the stored key "al" or "cu".
TEST(ElectricianPlanPdf, ParkCablesNameTheirConductorInWords) {
    using namespace park_sheet_fixtures;
    Json project = withMeta(
        parkProject("mv", Json::array({station("s1", "TS1")}), Json::array({block("b1", "s1"), block("b2", "s1")})));
    // Taken by reference, so the project itself changes. Only the 20 kV cables become aluminium;
    // the 800 V cables keep their conductor, so the plan must show both words side by side.
    for (Json& cable : project["electricalDesign"]["cables"])
        if (cable["voltage"] == Json(20000.0)) cable["material"] = "al";
    const std::string all = joined(pageTexts(buildPlan(project, "full", "auto").pdf));
    EXPECT_NE(all.find("20.000,0 V · Aluminium 6 mm² · 120 m (Eingabe)"), std::string::npos);
    EXPECT_NE(all.find("800,0 V · Kupfer 6 mm² · 120 m (Eingabe)"), std::string::npos);
    // The blank in front limits the search to the key as a separate word; a longer word ending in
    // the same letters does not match.
    for (const char* key : {" al 6 mm²", " cu 6 mm²"}) EXPECT_EQ(all.find(key), std::string::npos) << key;
    // The stations, groups and lines by their names.
    for (const char* name : {"TS1", "Gruppe b1", "Gruppe b2", "Sammelkabel", "MS-Kabel", "Gruppenkabel"})
        EXPECT_NE(all.find(name), std::string::npos) << name;
}

TEST(ElectricianPlanPdf, ParkOverviewApprovalAndUnresolvedDevices) {
    using namespace park_sheet_fixtures;
    Json project = withMeta(
        parkProject("mv", Json::array({station("s1", "Station 1")}), Json::array({block("b1", "s1")})));
    // The plan's own rules admit an approval only with a reference.
    project["electricalDesign"]["metering"] = "custom";
    project["electricalDesign"]["gridOperator"] = "Westnetz";
    project["electricalDesign"]["meteringReference"] = "MK-7";
    project["electricalDesign"]["meteringApproved"] = true;
    // Calculated last, from the project with its reference and approval already entered. A later
    // change to those fields could make the stamp outdated.
    project["electricalDesign"]["meteringStamp"] = computeMeteringStamp(project);
    // Makes sure that the approval counts as current. Otherwise a failure in the text below could
    // come from the test data and not from the plan.
    ASSERT_TRUE(isMeteringApprovalCurrent(project));
    const std::string full = joined(pageTexts(buildPlan(project, "full", "auto").pdf));
    // The approval is stated together with its reference and as recorded for this project state,
    // not as a general release.
    EXPECT_NE(full.find("Messkonzept / Freigabe MK-7 / für Projektstand erfasst"), std::string::npos);
    EXPECT_NE(full.find("Netzbetreiber: Westnetz"), std::string::npos);
    EXPECT_NE(full.find("Zuordnung / Ausführung offen"), std::string::npos);

    const Built overview = buildPlan(project, "overview", "auto");
    const std::vector<std::string> pages = pageTexts(overview.pdf);
    int diagrams = 0;
    for (const std::string& page : pages)
        if (page.find("Planreferenzen sind keine Zählernummern.") != std::string::npos) ++diagrams;
    // This park has no backup power sheet, so the overview keeps only the first sheet, and the
    // status section closes the document.
    EXPECT_EQ(diagrams, 1);
    EXPECT_NE(pages[0].find("Blatt P1 ·"), std::string::npos);
    EXPECT_NE(pages.back().find("Planstand und offene Angaben"), std::string::npos);
    EXPECT_EQ(joined(pages).find("Betriebsmittelverzeichnis"), std::string::npos);
}

TEST(ElectricianPlanPdf, CancelledExportAddsNoPage) {
    // Set from the start, so the job is already cancelled when the builder first looks and the
    // test does not depend on timing.
    auto flag = std::make_shared<std::atomic<bool>>(true);
    const CancellationToken token(flag);
    const JobProgress progress = [](Json) {};
    // The builder takes no token as an argument; it learns of the job through this scope, which
    // has to be alive during the call. Progress and token are declared before it so that they
    // outlive it.
    const ExportWorkerScope scope(progress, &token);
    PdfDocument document = newDocument();
    // The type of the exception matters: a cancelled job must be told apart from a refused
    // project, which throws FormatError.
    EXPECT_THROW(buildElectricianPlanPdf(document, withMeta(rooftop_sheet_projects::fixtureProject("rooftop-lv-open")),
                                         fonts()),
                 BackgroundJobCancelled);
    EXPECT_TRUE(document.pages().empty());
}

}  // namespace
}  // namespace vantero
