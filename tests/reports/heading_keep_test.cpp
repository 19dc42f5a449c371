// A heading that keeps with its next block never stands alone at the foot
// of a page: it moves to the next page together with the start of that block.
#include <gtest/gtest.h>

#include "report_fixture.hpp"
#include "reports/page_layout.hpp"
#include "reports/page_texts.hpp"

namespace vantero {
namespace {

using namespace testing_support;

constexpr double kWidth = 595.2756 - 80;
constexpr double kArea = 841.8898 - 80;  // A4 portrait with 40 pt margins

BlockPtr heading(const std::string& text) {
    BlockPtr block = textBlock(text, 15, true, kBlack);
    block->spaceBelow = 10;
    block->keepWithNext = true;
    return block;
}

BlockPtr line(const std::string& text) { return textBlock(text, 9, false, kBlack); }

BlockPtr sketch() {
    BlockPtr area = drawingBlock(450, 200);
    area->strokes.push_back(StrokePath{{{0, 0}, {450, 200}}, kBlack, 1, false});
    return area;
}

BlockPtr table() {
    auto block = std::make_shared<Block>();
    block->kind = BlockKind::Table;
    block->headerCells = {line("Kopf")};
    block->rows = {{line("Zeile A")}, {line("Zeile B")}};
    return block;
}

std::string manyLines() {
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "Zeile " + std::to_string(i) + "\n";
    text.pop_back();
    return text;
}

// The 0-based page holding a text run that starts with prefix, -1 when none.
int pageOf(const std::vector<Page>& pages, const std::string& prefix) {
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const PageItem& item : pages[p].items)
            if (item.kind == PageItem::Kind::Text && item.text.rfind(prefix, 0) == 0) return static_cast<int>(p);
    return -1;
}

int pageOfStrokes(const std::vector<Page>& pages) {
    for (std::size_t p = 0; p < pages.size(); ++p)
        if (!itemsOf(pages[p].items, PageItem::Kind::Strokes).empty()) return static_cast<int>(p);
    return -1;
}

TEST(HeadingKeep, HeadingGoesWithTheStartOfItsNextBlock) {
    const PageLayout layout(*sharedTheme().fonts);
    const double h = layout.layout(*heading("Skizze · Dachblatt"), kWidth).h;
    const double sub = layout.layout(*reportSubheading("Skizze · Dachblatt"), kWidth).h;
    const double text = layout.layout(*line("Danach"), kWidth).h;
    const PageLayout::TableParts parts = layout.layoutTable(*table(), kWidth);
    const double tableStart = parts.header.h + parts.rows.front().h;
    struct Case {
        const char* name;
        std::vector<BlockPtr> blocks;
        double left;  // room left on the first page before the blocks
        int headingPage;
        int nextPage;  // page where the next block starts
    };
    BlockPtr plain = line("Skizze · Dachblatt");
    const Case cases[] = {
        {"text fits below", {heading("Skizze · Dachblatt"), line("Danach")}, h + text + 1, 0, 0},
        {"text does not fit below", {heading("Skizze · Dachblatt"), line("Danach")}, h + text - 1, 1, 1},
        {"sketch does not fit below", {heading("Skizze · Dachblatt"), sketch()}, h + 100, 1, 1},
        {"table head and first row do not fit", {heading("Skizze · Dachblatt"), table()}, h + tableStart - 2, 1, 1},
        {"two headings and a text", {heading("Skizze · Dachblatt"), heading("Unterpunkt"), line("Danach")},
         2 * h + text - 1, 1, 1},
        {"a text taller than a page starts below", {heading("Skizze · Dachblatt"), line(manyLines())}, h + 3 * text,
         0, 0},
        {"nothing follows", {heading("Skizze · Dachblatt")}, h + 1, 0, -1},
        {"a page break follows", {heading("Skizze · Dachblatt"), pageBreakBlock(), line("Danach")}, h + text + 1, 0,
         1},
        {"a plain text is not kept", {plain, line("Danach")}, 1.5 * text, 0, 1},
        // The reports' own subheading, as "Ihr Ansprechpartner" at the foot of a short report's page.
        {"a report subheading", {reportSubheading("Skizze · Dachblatt"), line("Danach")}, sub + text - 1, 1, 1},
    };
    for (const Case& c : cases) {
        FlowSettings settings;
        settings.margins = Insets::all(40);
        std::vector<BlockPtr> blocks{spacerBlock(kArea - c.left), line("Vorher")};
        // The line before takes room too: the spacer leaves exactly c.left.
        blocks.front()->gap -= text;
        blocks.insert(blocks.end(), c.blocks.begin(), c.blocks.end());
        const std::vector<Page> pages = flowPages(layout, blocks, settings);
        EXPECT_EQ(pageOf(pages, "Vorher"), 0) << c.name;
        EXPECT_EQ(pageOf(pages, "Skizze"), c.headingPage) << c.name;
        const BlockPtr& next = c.blocks.size() > 1 ? c.blocks.back() : nullptr;
        int nextPage = -1;
        if (next && next->kind == BlockKind::Drawing) nextPage = pageOfStrokes(pages);
        if (next && next->kind == BlockKind::Table) nextPage = pageOf(pages, "Kopf");
        if (next && next->kind == BlockKind::Text) nextPage = pageOf(pages, next->text.substr(0, 6));
        EXPECT_EQ(nextPage, c.nextPage) << c.name;
    }
}

TEST(HeadingKeep, HeadingWhoseNextBlockFillsAPageStaysWhereItIs) {
    // Moving would not help: the heading and the sketch never fit on one page.
    const PageLayout layout(*sharedTheme().fonts);
    FlowSettings settings;
    settings.margins = Insets::all(40);
    BlockPtr tall = drawingBlock(450, kArea - 5);
    tall->strokes.push_back(StrokePath{{{0, 0}, {450, 10}}, kBlack, 1, false});
    const std::vector<Page> pages =
        flowPages(layout, {spacerBlock(kArea - 200), heading("Skizze · Dachblatt"), tall}, settings);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pageOf(pages, "Skizze"), 0);
    EXPECT_EQ(pageOfStrokes(pages), 1);
}

}  // namespace
}  // namespace vantero
