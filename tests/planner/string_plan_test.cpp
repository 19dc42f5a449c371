/*
 * Checks how a roof surface and its strings become pixel rectangles with colours and numbers, and
 * which modules add cell lines on the map. The string plan tests pass a surface, a list of strings
 * and a canvas size to layoutStringPlan and compare the result with values worked out by hand. The
 * line test instead places modules by pixel position through a map camera and counts the lines
 * appended to a shared vector.
 */
#include "planner/string_plan.hpp"

#include <gtest/gtest.h>

#include "planner/module_layout_lines.hpp"

namespace vantero {
namespace {

// A 10 m × 5 m surface on a 432 × 232 canvas: 40 px per metre.
Json surface() {
    // Modules are given as left, bottom, width and height in metres. The 16 px margin on each side
    // leaves 400 by 200 px, and 400 / 10 = 200 / 5 = 40.
    return parseJson(R"({"polygon":[[0,0],[10,0],[10,5],[0,5]],
        "modules":[[0,0,1,1.7],[1,0,1,1.7],[2,0,0.35,1.7],[3,0,1,0.3]]})");
}

TEST(StringPlan, FitsWithMarginAndEaveAtTheBottom) {
    const StringPlan plan = layoutStringPlan(surface(), Json::array(), 432, 232);
    ASSERT_EQ(plan.polygon.size(), 4u);
    EXPECT_DOUBLE_EQ(plan.polygon[0].x, 16);
    EXPECT_DOUBLE_EQ(plan.polygon[0].y, 216);  // v = 0 at the bottom
    EXPECT_DOUBLE_EQ(plan.polygon[2].x, 416);
    EXPECT_DOUBLE_EQ(plan.polygon[2].y, 16);
    ASSERT_EQ(plan.modules.size(), 4u);
    const StringPlanModule& m = plan.modules[1];
    EXPECT_DOUBLE_EQ(m.left, 56);
    // Canvas y grows downwards, so the top comes from the module's upper edge: 3.3 m below the
    // surface's top edge, times 40, plus the margin, is 148.
    EXPECT_DOUBLE_EQ(m.top, (5 - 1.7) * 40 + 16);
    EXPECT_DOUBLE_EQ(m.width, 40);
    EXPECT_DOUBLE_EQ(m.height, 68);
    // Without strings every module is #1267A0.
    for (const auto& module : plan.modules) EXPECT_EQ(module.fillArgb, 0xff1267a0u);
}

TEST(StringPlan, NumbersOnlyOnModulesLargeEnough) {
    const StringPlan plan = layoutStringPlan(surface(), Json::array(), 432, 232);
    EXPECT_TRUE(plan.modules[0].showsNumber);
    EXPECT_EQ(plan.modules[0].number, 1);
    EXPECT_FALSE(plan.modules[2].showsNumber);  // 14 px wide
    EXPECT_FALSE(plan.modules[3].showsNumber);  // 12 px high
}

TEST(StringPlan, LaterStringWinsAndStrayModulesTakeTheFirstColour) {
    // Module 1 is in both strings. The entries 7, -1 and "x" name no module and must be skipped
    // without an error.
    const Json strings = parseJson(R"([{"moduleIndices":[0,1],"device":0,"tracker":0,"port":0},
        {"moduleIndices":[1,7,-1,"x"],"device":0,"tracker":1,"port":1}])");
    const StringPlan plan = layoutStringPlan(surface(), strings, 432, 232);
    EXPECT_EQ(plan.modules[0].fillArgb, 0xff2878b5u);
    EXPECT_EQ(plan.modules[1].fillArgb, 0xffc05b20u);
    // Module 2 belongs to no string and gets the same colour as the first string.
    EXPECT_EQ(plan.modules[2].fillArgb, 0xff2878b5u);
}

TEST(StringPlan, DegenerateSurfaceDoesNotScale) {
    // Both extents of this polygon are zero. The scale becomes 0 instead of a division by zero, so
    // the module shrinks to nothing.
    const StringPlan plan = layoutStringPlan(parseJson(R"({"polygon":[[1,1],[1,1]],"modules":[[1,1,1,1]]})"),
                                             Json::array(), 400, 300);
    ASSERT_EQ(plan.modules.size(), 1u);
    EXPECT_DOUBLE_EQ(plan.modules[0].width, 0);
    EXPECT_FALSE(plan.modules[0].showsNumber);
}

TEST(ModuleLayoutLines, ModulesOffTheCanvasAddNoLines) {
    const MapCamera camera({51.2, 9.5}, 21, 400, 300);
    auto moduleAt = [&](double x, double y) {
        // A 20 × 60 px portrait module with its first corner at (x, y).
        ModuleLayoutItem item;
        const ScreenPoint px[4] = {{x, y}, {x + 20, y}, {x + 20, y + 60}, {x, y + 60}};
        // Corners are stored as geographic positions, so the pixels are converted back through the
        // same camera that later projects them.
        for (int i = 0; i < 4; ++i) item.corners[i] = camera.screenToGeo(px[i]);
        return item;
    };
    std::vector<CellLine> lines;
    appendModuleLayoutLines(camera, {moduleAt(100, 100)}, 400, 300, lines);
    EXPECT_EQ(lines.size(), 22u);
    // The function appends to the vector, so it has to be emptied between the cases.
    lines.clear();
    // One module lies to the right, one beyond the top left corner and one just below the bottom
    // edge.
    appendModuleLayoutLines(camera, {moduleAt(500, 100), moduleAt(-100, -200), moduleAt(100, 300 + 1e-6)}, 400, 300,
                            lines);
    EXPECT_TRUE(lines.empty());
    // A box that ends at the left edge is outside.
    appendModuleLayoutLines(camera, {moduleAt(-20.0001, 100)}, 400, 300, lines);
    EXPECT_TRUE(lines.empty()) << lines.size();
}

}  // namespace
}  // namespace vantero
