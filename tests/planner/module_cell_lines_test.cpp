/*
 * Checks the cell lines drawn inside a module outline, in pixels, and the colours given to module
 * strings. The line tests go from the inside out: the fractions of an edge where lines may stand,
 * then grids on rectangles built by rect, then the point and distance helpers on a skewed quad.
 * Expected positions are worked out from pixel sizes, so a changed inset or spacing shows as a
 * number. The colour table shares nothing with the geometry.
 */
#include "planner/module_cell_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "planner/string_colors.hpp"

namespace vantero {
namespace {

// Corners run along the width first, so w is the length of the first edge.
std::vector<Point2> rect(double w, double h) { return {{10, 10}, {10 + w, 10}, {10 + w, 10 + h}, {10, 10 + h}}; }

// In these cases the step is the smallest divisor of the cell count that keeps lines apart. A gap
// of 40 / 18 = 2.2 px is refused and doubled to 4.4; 3 * 5 / 6 = 2.5 px is accepted. On 4 px even
// the half leaves 2 px, so no line remains.
TEST(CellTickFractions, StepKeepsLinesApart) {
    struct Case {
        const char* name;
        int cells;
        double lengthPx;
        std::vector<int> numerators;  // of cells
    };
    const Case cases[] = {
        {"18 cells on 90 px: every cell", 18, 90, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"18 cells on 40 px: every second", 18, 40, {2, 4, 6, 8, 10, 12, 14, 16}},
        {"6 cells on 12 px: thirds", 6, 12, {2, 4}},
        {"6 cells on 5 px: the middle", 6, 5, {3}},
        {"6 cells on 4 px: nothing", 6, 4, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = cellTickFractions(c.cells, c.lengthPx);
        ASSERT_EQ(got.size(), c.numerators.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i], static_cast<double>(c.numerators[i]) / c.cells) << c.name;
        }
    }
}

TEST(ModuleCellGridLines, TooFewOrManyCornersOrTooSmall) {
    std::vector<Point2> three{{0, 0}, {50, 0}, {50, 50}};
    std::vector<Point2> five{{0, 0}, {50, 0}, {50, 50}, {25, 60}, {0, 50}};
    EXPECT_TRUE(moduleCellGridLines(three, false).empty());
    EXPECT_TRUE(moduleCellGridLines(five, false).empty());
    // The two refusals put the short side on either edge; 12 px is still enough.
    EXPECT_TRUE(moduleCellGridLines(rect(11.9, 60), false).empty());
    EXPECT_TRUE(moduleCellGridLines(rect(60, 11.9), true).empty());
    EXPECT_FALSE(moduleCellGridLines(rect(12, 60), false).empty());
}

TEST(ModuleCellGridLines, PortraitAndLandscapeCounts) {
    // Lines across the first edge are vertical here (constant x), the others
    // horizontal.
    auto count = [](const std::vector<CellLine>& lines, bool vertical) {
        int n = 0;
        for (const CellLine& l : lines) n += vertical ? std::abs(l.x1 - l.x2) < 1e-9 : std::abs(l.y1 - l.y2) < 1e-9;
        return n;
    };
    const auto portrait = moduleCellGridLines(rect(20, 60), false);
    EXPECT_EQ(count(portrait, true), 5);
    EXPECT_EQ(count(portrait, false), 17);
    EXPECT_EQ(portrait.size(), 22u);
    const auto landscape = moduleCellGridLines(rect(60, 20), true);
    EXPECT_EQ(count(landscape, true), 17);
    EXPECT_EQ(count(landscape, false), 5);

    // The first portrait line sits at 1/6 of the inset width, inset from top
    // and bottom by 1.5 px (more than 1.8 % of 60 px... is 1.08, so 1.5 wins).
    const double gU = 1.5 / 20;
    // In numbers: 1/6 * 0.85 + 0.075 = 0.2167 of 20 px, so x is about 14.33.
    EXPECT_NEAR(portrait[0].x1, 10 + 20 * ((1.0 / 6) * (1 - 2 * gU) + gU), 1e-9);
    EXPECT_NEAR(portrait[0].y1, 10 + 1.5, 1e-9);
    EXPECT_NEAR(portrait[0].y2, 70 - 1.5, 1e-9);
}

TEST(ModuleCellGridLines, BilinearPointOnASkewedQuad) {
    const std::vector<Point2> q{{0, 0}, {10, 0}, {12, 8}, {2, 8}};
    // Halfway in both directions is the mean of the corners: (0 + 10 + 12 + 2) / 4 = 6.
    const Point2 mid = quadPointAt(q, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(mid.x, 6.0);
    EXPECT_DOUBLE_EQ(mid.y, 4.0);
    const Point2 c3 = quadPointAt(q, 1, 1);
    EXPECT_DOUBLE_EQ(c3.x, 12.0);
    EXPECT_DOUBLE_EQ(quadCornerDistance(q, 0, 1), 10.0);
}

// The remainder of a negative number is not positive in C++, so device -1 needs care before it can
// pick an entry.
TEST(StringColorHex, PaletteByDeviceTrackerPort) {
    struct Case {
        const char* name;
        Json record;
        const char* hex;
    };
    const Case cases[] = {
        {"first entry", Json{{"device", 0}, {"tracker", 0}, {"port", 0}}, "2878b5"},
        {"8 wraps to 0", Json{{"device", 1}, {"tracker", 1}, {"port", 0}}, "2878b5"},
        {"tracker and port", Json{{"device", 0}, {"tracker", 1}, {"port", 1}}, "c05b20"},
        {"negative device", Json{{"device", -1}, {"tracker", 0}, {"port", 0}}, "9255b2"},
        {"missing values count 0", Json::object(), "2878b5"},
        {"reals are cut", Json{{"device", 0}, {"tracker", 0}, {"port", 1.9}}, "168a70"},
        {"text counts 0", Json{{"device", "1"}, {"tracker", 0}, {"port", 0}}, "2878b5"},
    };
    for (const Case& c : cases) EXPECT_EQ(stringColorHex(c.record), c.hex) << c.name;
    EXPECT_EQ(stringColorArgb(Json{{"port", 1}}), 0xff168a70u);
}

}  // namespace
}  // namespace vantero
