// The document blocks laid out on the page model: sizes, fills, anchors,
// table padding, alignment and repeated headers.
#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "report_fixture.hpp"
#include "reports/page_layout.hpp"
#include "reports/pdf_fonts.hpp"
#include "reports/report_blocks.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Text width of an A4 portrait page in points: 595.2756 less a margin of 42 on the left and on the
// right.
constexpr double kWidth = 511.2756;

// A table's fragment height includes this space under its last row. Tests take it off before
// measuring the bottom padding, and the next block starts this far below the row.
constexpr double kSpaceBelowTable = 6;

// Lays a block out on its own at the text width without any page flow, so coordinates start at the
// block's own top left corner and nothing is cut at a page end.
Fragment lay(const BlockPtr& block) { return PageLayout(*sharedTheme().fonts).layout(*block, kWidth); }

// Both headings draw their number from the counter in the shared context: each takes the current
// value and raises it by one, so the order of calls fixes the anchors.
TEST(ReportBlocks, HeadingsNumberTheirAnchorsAndKeepTheirLines) {
    ReportContext context = fontContext();
    BlockPtr first = reportSectionHeading(context, "Ihre Energie.\nIhre Möglichkeiten.");
    BlockPtr second = reportSectionHeading(context, "Anlage");
    EXPECT_EQ(first->anchor, "report-section-0");
    EXPECT_EQ(second->anchor, "report-section-1");
    EXPECT_EQ(context.sectionCounter, 2);
    // The outline entry turns the line break into a space, while the drawn text below keeps it as
    // two lines.
    EXPECT_EQ(first->outlineTitle, "Ihre Energie. Ihre Möglichkeiten.");
    const Fragment f = lay(first);
    const PageItem* run = textRun(f.items, "Ihre Energie.\nIhre Möglichkeiten.");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->lines, (std::vector<std::string>{"Ihre Energie.", "Ihre Möglichkeiten."}));
    EXPECT_TRUE(run->bold);
    EXPECT_EQ(run->fontSize, 23);
    EXPECT_EQ(run->color, kDarkBlueGrey);
    // 14 points lie above the text. Since the whole block is 28 taller than its text, the other 14
    // lie below it.
    EXPECT_DOUBLE_EQ(run->rect.y, 14);
    EXPECT_DOUBLE_EQ(f.h, run->rect.h + 28);
    const auto anchors = itemsOf(f.items, PageItem::Kind::Anchor);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0]->anchor, "report-section-0");
    EXPECT_EQ(anchors[0]->text, "Ihre Energie. Ihre Möglichkeiten.");
}

// Vertical padding is 5 at sizes 8 and 9 but shrinks to 2.8 at size 7, so the cases sit on both
// sides of the change.
TEST(ReportBlocks, TableCellPaddingFollowsFontSize) {
    struct Case {
        const char* name;
        double size;
        double padding;
    };
    for (const Case c : {Case{"size 7", 7, 2.8}, Case{"size 8", 8, 5}, Case{"size 9", 9, 5}}) {
        ReportContext context = fontContext();
        ReportTableOptions options;
        options.fontSize = c.size;
        const Fragment f = lay(reportTable(context, {Json("A")}, {{Json("x")}}, options));
        const auto header = fillsOf(f.items, kTeal);
        ASSERT_EQ(header.size(), 1u) << c.name;
        const PageItem* a = textRun(f.items, "A");
        const PageItem* x = textRun(f.items, "x");
        ASSERT_TRUE(a && x) << c.name;
        // Text height plus padding above and below: at size 7 the header is 5.6 taller than its
        // text, at size 8 it is 10 taller.
        EXPECT_NEAR(header[0]->rect.h, a->rect.h + 2 * c.padding, 1e-9) << c.name;
        // The header starts at y = 0, so its height is also the top edge of the body row, and what
        // remains up to the text is the row's top padding.
        EXPECT_NEAR(x->rect.y - header[0]->rect.h, c.padding, 1e-9) << c.name;
        // Bottom padding is what is left of the fragment height after the space below the table
        // and the bottom edge of the last text are taken off.
        EXPECT_NEAR(f.h - kSpaceBelowTable - (x->rect.y + x->rect.h), c.padding, 1e-9) << c.name;
        // The side padding stays at 7 whatever the font size.
        EXPECT_NEAR(x->rect.x, 7, 1e-9) << c.name;
    }
}

TEST(ReportBlocks, TableFillsEverySecondRowAndAlignsColumns) {
    ReportContext context = fontContext();
    ReportTableOptions options;
    // Alignments are keyed by column index from 0. Column 0 has no entry here and so shows the
    // defaults.
    options.alignments[1] = {HAlign::Right, VAlign::Center};
    const Fragment f = lay(reportTable(context, {Json("Name"), Json("Wert")},
                                       {{Json("r1"), Json(1)}, {Json("r2"), Json(2)}, {Json("r3"), Json(3)},
                                        {Json("r4"), Json("4,5 kWh")}},
                                       options));
    EXPECT_NEAR(f.w, kWidth, 1e-6);
    const auto panels = fillsOf(f.items, kLightPanel);
    // Of four body rows the second and the fourth are filled. Each panel starts 5 above its row's
    // text, which is the vertical padding of the default size.
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_NEAR(panels[0]->rect.y, textRun(f.items, "r2")->rect.y - 5, 1e-9);
    EXPECT_NEAR(panels[1]->rect.y, textRun(f.items, "r4")->rect.y - 5, 1e-9);
    EXPECT_NEAR(panels[0]->rect.w, kWidth, 1e-6);
    // Column 0 header centred, body left; column 1 right in header and body.
    const auto teal = fillsOf(f.items, kTeal);
    // The header is filled cell by cell, one teal rectangle for each column, whereas a row panel
    // is a single rectangle over the full width.
    ASSERT_EQ(teal.size(), 2u);
    const PageItem* name = textRun(f.items, "Name");
    EXPECT_NEAR(name->rect.x + name->rect.w / 2, teal[0]->rect.x + teal[0]->rect.w / 2, 1e-6);
    EXPECT_NEAR(textRun(f.items, "r1")->rect.x, 7, 1e-9);
    const PageItem* wert = textRun(f.items, "Wert");
    // The right edge of the text stops 7 before the table edge, because the side padding also
    // holds for right-aligned cells.
    EXPECT_NEAR(wert->rect.x + wert->rect.w, kWidth - 7, 1e-6);
    const PageItem* four = textRun(f.items, "4,5 kWh");
    EXPECT_NEAR(four->rect.x + four->rect.w, kWidth - 7, 1e-6);
    EXPECT_EQ(four->align, HAlign::Right);
    // A whole number in a cell is found under its plain digits, without decimals.
    EXPECT_EQ(textRun(f.items, "1")->text, "1");
    EXPECT_TRUE(name->bold);
    EXPECT_EQ(name->color, kWhite);
    EXPECT_FALSE(textRun(f.items, "r1")->bold);
}

TEST(ReportBlocks, ParagraphAfterATableStartsBelowItsLastRow) {
    ReportContext context = fontContext();
    const PageLayout layout(*sharedTheme().fonts);
    const auto pages = flowPages(layout,
                                 {reportTable(context, {Json("Posten")}, {{Json("a")}, {Json("b")}}),
                                  reportParagraph(context, "Danach")},
                                 FlowSettings{});
    ASSERT_EQ(pages.size(), 1u);
    // With two body rows the filled second row is also the last one, so the last light panel marks
    // the table's lower edge. An odd number of rows would leave the last row unfilled and break
    // this measurement.
    const PageItem* lastRow = fillsOf(pages[0].items, kLightPanel).back();
    EXPECT_NEAR(textRun(pages[0].items, "Danach")->rect.y, lastRow->rect.y + lastRow->rect.h + kSpaceBelowTable, 1e-9);
}

TEST(ReportBlocks, TableOverTwoPagesRepeatsItsHeader) {
    ReportContext context = fontContext();
    std::vector<std::vector<ReportCell>> rows;
    for (int i = 0; i < 50; ++i) rows.push_back({Json("Zeile " + std::to_string(i)), Json(i)});
    const PageLayout layout(*sharedTheme().fonts);
    FlowSettings settings;
    // The last value is the bottom margin: content has to end at 841.8898 − 38 = 803.8898, while a
    // page starts at 42.
    settings.margins = {42, 42, 42, 38};
    const auto pages = flowPages(layout, {reportTable(context, {Json("Posten"), Json("Menge")}, rows)}, settings);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(textRun(pages[1].items, "Posten"), nullptr);
    // Two teal fills for two columns mean that the header is drawn exactly once on the second
    // page.
    EXPECT_EQ(fillsOf(pages[1].items, kTeal).size(), 2u);
    // The repeated header sits right at the top margin, ahead of the continued rows.
    EXPECT_NEAR(fillsOf(pages[1].items, kTeal)[0]->rect.y, 42, 1e-9);
    EXPECT_NE(textRun(pages[1].items, "Zeile 49"), nullptr);
    // The last row appears on the second page only, so the flow moves rows on and does not draw
    // them twice.
    EXPECT_EQ(textRun(pages[0].items, "Zeile 49"), nullptr);
    for (const Page& page : pages)
        for (const PageItem& item : page.items) EXPECT_LE(item.rect.y + item.rect.h, 841.8898 - 38 + 1e-6);
}

// Appends whole units until the length is reached, then cuts the surplus. "Zeile Text " has 11
// bytes, so 1091 copies give 12001 and the cut to 12000 drops the final space. The unit must not
// be empty, or the loop would not end, and the length counts bytes, so a unit with umlauts could
// be cut inside a letter.
std::string repeated(const std::string& unit, std::size_t length) {
    std::string out;
    while (out.size() < length) out += unit;
    out.resize(length);
    return out;
}

// Checks that a block too tall for one page is split between lines, and that the parts joined
// again equal the lines of the unsplit text.
TEST(ReportBlocks, BlocksTallerThanAPageContinueBetweenLines) {
    struct Case {
        const char* name;
        std::string text;
        bool inTable;
    };
    // The three texts break in different ways: at spaces, inside a single word that has no break
    // point, and at explicit line breaks.
    const Case cases[] = {{"table cell in words", repeated("Zeile Text ", 12000), true},
                          {"table cell as one word", std::string(6000, 'W'), true},
                          {"paragraph of short lines", repeated("Z\n", 500), false}};
    const PageLayout layout(*sharedTheme().fonts);
    FlowSettings settings;
    settings.margins = {42, 42, 42, 38};
    const double bottom = 841.8898 - 38;
    for (const Case& c : cases) {
        ReportContext context = fontContext();
        const BlockPtr block = c.inTable ? reportTable(context, {Json("Posten"), Json("Menge")}, {{Json(c.text), Json(1)}})
                                         : reportParagraph(context, c.text);
        // Declared outside the assertion because the macro runs its statement in a scope of its
        // own, and the pages are needed afterwards.
        std::vector<Page> pages;
        ASSERT_NO_THROW(pages = flowPages(layout, {block}, settings)) << c.name;
        ASSERT_GE(pages.size(), 2u) << c.name;
        // Collects the lines of the long text over all pages in reading order, for the comparison
        // at the end.
        std::vector<std::string> lines;
        double width = 0;
        for (const Page& page : pages) {
            if (c.inTable) {
                ASSERT_NE(textRun(page.items, "Posten"), nullptr) << c.name << ": header on every page";
                const PageItem* header = fillsOf(page.items, kTeal)[0];
                EXPECT_NEAR(header->rect.y, 42, 1e-9) << c.name;
                // The continued cell keeps its padding below the header.
                for (const PageItem& item : page.items) {
                    // Over 100 bytes picks the parts of the long cell and passes over the header
                    // texts and the amount "1".
                    if (item.kind == PageItem::Kind::Text && item.text.size() > 100) {
                        EXPECT_GE(item.rect.y, header->rect.y + header->rect.h + 5 - 1e-9) << c.name;
                    }
                }
            }
            for (const PageItem& item : page.items) {
                EXPECT_LE(item.rect.y + item.rect.h, bottom + 1e-6) << c.name;
                // The header repeats on each page and the amount belongs to the other column. Both
                // are skipped so that only parts of the long text are collected.
                if (item.kind != PageItem::Kind::Text || item.text == "Posten" || item.text == "Menge" ||
                    item.text == "1")
                    continue;
                // Each part is drawn by laying its own text out again: that
                // must give the lines it was cut with.
                Block again = *textBlock(item.text, item.fontSize, false, kBlack, item.lineSpacing);
                EXPECT_EQ(textRun(layout.layout(again, item.rect.w).items, item.text)->lines, item.lines) << c.name;
                lines.insert(lines.end(), item.lines.begin(), item.lines.end());
                // The test does not know the column width, so it takes it from the drawn parts.
                // The unsplit text must be wrapped at this same width, or its lines could not
                // match.
                width = item.rect.w;
            }
        }
        // No line lost or doubled across the pages.
        const Block whole = *textBlock(c.text, block->kind == BlockKind::Table ? 9 : 10, false, kBlack,
                                       block->kind == BlockKind::Table ? 0 : 3);
        // The comparison text uses the block's own settings, size 9 without extra line spacing in
        // a table and size 10 with spacing 3 in a paragraph. It is laid out without page flow, so
        // it stays in one piece.
        EXPECT_EQ(lines, textRun(layout.layout(whole, width).items, c.text)->lines) << c.name;
    }
}

TEST(ReportBlocks, OneLineTallerThanAPageIsRefused) {
    const PageLayout layout(*sharedTheme().fonts);
    try {
        // Text can only be divided between lines, so a single line at size 2000 cannot fit on a
        // page about 842 high and the flow has to refuse it.
        flowPages(layout, {textBlock("X", 2000, false, kBlack)}, FlowSettings{});
        FAIL() << "no refusal";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Ein Inhaltsblock ist höher als eine Seite.");
    }
}

// Compact reports use the larger type: paragraphs go from 10 to 11 and note boxes from 9 to 10,
// while the spacing stays the same.
TEST(ReportBlocks, ParagraphAndNoteBoxSizesFollowTheCompactFlag) {
    for (const bool compact : {true, false}) {
        ReportContext context = fontContext();
        context.compact = compact;
        const Fragment p = lay(reportParagraph(context, "Text"));
        EXPECT_EQ(textRun(p.items, "Text")->fontSize, compact ? 11 : 10);
        EXPECT_EQ(textRun(p.items, "Text")->lineSpacing, 3);
        // The paragraph block is 12 taller than its text, in both modes.
        EXPECT_NEAR(p.h, textRun(p.items, "Text")->rect.h + 12, 1e-9);
        const Fragment n = lay(reportNoteBox(context, "Hinweis"));
        const PageItem* run = textRun(n.items, "Hinweis");
        EXPECT_EQ(run->fontSize, compact ? 10 : 9);
        const auto panel = fillsOf(n.items, kLightPanel);
        ASSERT_EQ(panel.size(), 1u);
        // The note box nests two distances: 12 outside the panel above and below, and 13 between
        // panel and text on each side. A text of height h therefore gives a panel of h + 26 and a
        // block of h + 50.
        EXPECT_NEAR(panel[0]->rect.y, 12, 1e-9);
        EXPECT_NEAR(run->rect.x - panel[0]->rect.x, 13, 1e-9);
        EXPECT_NEAR(panel[0]->rect.h, run->rect.h + 26, 1e-9);
        EXPECT_NEAR(n.h, panel[0]->rect.h + 24, 1e-9);
    }
}

TEST(ReportBlocks, NoteBoxesShareTheTextWidth) {
    ReportContext context = fontContext();
    for (const char* text : {"Kurz", "Ein längerer Hinweis, der trotzdem in eine Zeile passt."}) {
        const auto panel = fillsOf(lay(reportNoteBox(context, text)).items, kLightPanel);
        ASSERT_EQ(panel.size(), 1u) << text;
        EXPECT_NEAR(panel[0]->rect.w, kWidth, 1e-9) << text;
    }
}

TEST(ReportBlocks, KeyFigureRowHasEqualDarkCards) {
    ReportContext context = fontContext();
    const Fragment f = lay(reportKeyFigureRow(context, {{"9,6 kWp", "Leistung"}, {"72 %", "Autarkie"}, {"1.235 €", "Ersparnis"}}));
    const auto cards = fillsOf(f.items, kDarkBlueGrey);
    ASSERT_EQ(cards.size(), 3u);
    // Each card owns a third of the width, 170.4252, and leaves 5 of it free on the right, so it
    // is 165.4252 wide. The last card also keeps this gap and ends 5 before the text edge.
    const double cardWidth = kWidth / 3 - 5;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(cards[i]->rect.h, 100, 1e-9);
        EXPECT_NEAR(cards[i]->rect.w, cardWidth, 1e-6);
        // Cards start at whole thirds: 0, 170.4252 and 340.8504.
        EXPECT_NEAR(cards[i]->rect.x, static_cast<double>(i) * kWidth / 3, 1e-6);
        EXPECT_NEAR(cards[i]->rect.y, 0, 1e-9);
    }
    const PageItem* value = textRun(f.items, "72 %");
    EXPECT_EQ(value->color, kAmber);
    EXPECT_EQ(value->fontSize, 21);
    EXPECT_NEAR(value->rect.y, 14, 1e-9);
    const PageItem* label = textRun(f.items, "Autarkie");
    // The label follows the value: 14 top padding, the height of the value, then a gap of 6. Both
    // share one left edge.
    EXPECT_NEAR(label->rect.y, 14 + value->rect.h + 6, 1e-9);
    EXPECT_NEAR(label->rect.x, value->rect.x, 1e-9);
    EXPECT_EQ(label->color, kWhite);
}

TEST(ReportBlocks, ElectricianPlanLine) {
    // An empty project has no selection at all, which is reported as not selected instead of being
    // refused.
    EXPECT_EQ(describeElectricianPlanSelection(Json::object()),
              "Elektrikerplan: optionaler Planungsposten nicht ausgewählt");
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

using namespace testing_support;

TEST(PageLayoutRules, WrapRowBreaksAndLinksKeepTheirTargets) {
    std::vector<BlockPtr> links;
    for (int i = 0; i < 12; ++i) {
        BlockPtr link = textBlock("Verweis Nummer " + std::to_string(i), 9, false, kTeal);
        link->linkUri = "https://example.org/" + std::to_string(i);
        links.push_back(link);
    }
    // Width 300, a gap of 10 between neighbours and of 4 between lines.
    const Fragment f = PageLayout(*sharedTheme().fonts).layout(*wrapBlock(links, 10, 4), 300);
    EXPECT_LE(f.w, 300);
    const auto runs = itemsOf(f.items, PageItem::Kind::Link);
    ASSERT_EQ(runs.size(), 12u);
    // Links keep their order and each keeps its own target through the wrapping.
    EXPECT_EQ(runs[3]->uri, "https://example.org/3");
    EXPECT_NEAR(runs[0]->rect.x, 0, 1e-9);
    int lines = 1;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        // A larger y than the neighbour before it means that a new line has begun. It must restart
        // at the left edge, 4 below the previous line. Measuring from the previous run works
        // because all links have the same size and so the same height.
        if (runs[i]->rect.y > runs[i - 1]->rect.y) {
            ++lines;
            EXPECT_NEAR(runs[i]->rect.x, 0, 1e-9);
            EXPECT_NEAR(runs[i]->rect.y, runs[i - 1]->rect.y + runs[i - 1]->rect.h + 4, 1e-9);
        } else {
            EXPECT_NEAR(runs[i]->rect.x, runs[i - 1]->rect.x + runs[i - 1]->rect.w + 10, 1e-9);
        }
        EXPECT_LE(runs[i]->rect.x + runs[i]->rect.w, 300 + 1e-9);
    }
    // At least three lines, so the branch for a new line has really been taken more than once.
    EXPECT_GT(lines, 2);
}

TEST(PageLayoutRules, PageBreakAndBlockTallerThanAPage) {
    const PageLayout layout(*sharedTheme().fonts);
    FlowSettings settings;
    settings.size = PageSize::a4Landscape();
    settings.margins = {42, 42, 42, 38};
    const auto pages = flowPages(layout, {textBlock("eins", 10, false, kBlack), pageBreakBlock(), pageBreakBlock(),
                                          textBlock("zwei", 10, false, kBlack)},
                                 settings);
    // Two page breaks in a row open only one new page, so no empty page lies between the texts.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_DOUBLE_EQ(pages[1].size.width, 841.8898);
    EXPECT_NE(textRun(pages[1].items, "zwei"), nullptr);
    // Landscape A4 is 595.2756 high, which leaves 515.2756 between the margins. A fixed box of 600
    // does not fit even on a fresh page and has no lines to be cut between, so the flow throws.
    EXPECT_THROW(flowPages(layout, {spacerBlock(10), [] {
                                        BlockPtr tall = boxBlock(nullptr);
                                        tall->height = 600;
                                        return tall;
                                    }()},
                           settings),
                 std::runtime_error);
}

}  // namespace
}  // namespace vantero
