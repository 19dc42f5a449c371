// Drawing blocks (a picture stretched to its box with vector strokes over
// it) and page-break hints.
#include <gtest/gtest.h>

#include "report_fixture.hpp"
#include "reports/page_layout.hpp"

namespace vantero {
namespace {

using namespace testing_support;

TEST(PageBreakHint, NewPageOnlyWhenLessRoomIsLeft) {
    struct Case {
        const char* name;
        double left;
        double room;
        std::size_t textPage;
    } cases[] = {
        {"40 pt left of 50", 40, 50, 1},
        {"60 pt left of 50", 60, 50, 0},
        {"a plain break always", 600, 0, 1},
    };
    const PageLayout layout(*sharedTheme().fonts);
    for (const Case& c : cases) {
        FlowSettings settings;
        settings.margins = Insets::all(40);
        const double area = 841.8898 - 80;
        const auto pages = flowPages(layout,
                                     {spacerBlock(area - c.left), c.room > 0 ? pageBreakHint(c.room) : pageBreakBlock(),
                                      textBlock("Feld", 9, true, kBlack)},
                                     settings);
        ASSERT_EQ(pages.size(), c.textPage + 1) << c.name;
        EXPECT_NE(textRun(pages[c.textPage].items, "Feld"), nullptr) << c.name;
    }
    // Nothing on the page yet: no empty page in front.
    FlowSettings settings;
    EXPECT_EQ(flowPages(layout, {pageBreakHint(5000), textBlock("Feld", 9, true, kBlack)}, settings).size(), 1u);
}

TEST(DrawingBlock, PictureFillsTheBoxAndStrokesLieOverIt) {
    auto image = std::make_shared<ImageData>();
    image->kind = ImageData::Kind::Png;
    image->width = 100;
    image->height = 100;
    BlockPtr drawing = drawingBlock(300, 120, image);
    drawing->strokes.push_back(StrokePath{{{0, 0}, {300, 120}}, Color{211, 47, 47}, 2, false});
    drawing->spaceAbove = 5;
    const PageLayout layout(*sharedTheme().fonts);
    const Fragment f = layout.layout(*drawing, 515);
    EXPECT_DOUBLE_EQ(f.w, 300);
    EXPECT_DOUBLE_EQ(f.h, 125);
    ASSERT_EQ(f.items.size(), 2u);
    // Stretched, not fitted: the square picture takes the whole 300 × 120.
    EXPECT_EQ(f.items[0].kind, PageItem::Kind::Image);
    EXPECT_DOUBLE_EQ(f.items[0].rect.w, 300);
    EXPECT_DOUBLE_EQ(f.items[0].rect.h, 120);
    EXPECT_DOUBLE_EQ(f.items[0].rect.y, 5);
    EXPECT_EQ(f.items[1].kind, PageItem::Kind::Strokes);
    EXPECT_DOUBLE_EQ(f.items[1].rect.w, 300);
    ASSERT_EQ(f.items[1].strokes.size(), 1u);
    EXPECT_DOUBLE_EQ(f.items[1].strokes[0].points[1][0], 300);
    // Without picture and strokes it only takes its room.
    EXPECT_TRUE(layout.layout(*drawingBlock(450, 200), 515).items.empty());
}

}  // namespace
}  // namespace vantero
