/*
 * Checks the photo annotation editor and the rasteriser for sketch lines. An editor state for a
 * photo becomes ready once a readable image size is applied; the resulting ratio fits a drawing
 * area into the region, and drags are stored as fractions of that area. The lines are read back as
 * JSON. The raster tests pass strokes in the same fractional form and compare the mask with
 * coverage worked out by hand or by brute force.
 */
#include <gtest/gtest.h>

#include "document/image_fixture.hpp"
#include "site_survey/photo_annotation.hpp"
#include "site_survey/sketch_raster.hpp"

namespace vantero {
namespace {

Json pointsOf(const PhotoAnnotationEditorState& state, std::size_t line) {
    return annotationLinesJson(state)[line]["points"];
}

TEST(PhotoAnnotation, PortraitPhotoInALandscapeRegion) {
    PhotoAnnotationEditorState state = newPhotoAnnotationState(Json::array(), true);
    EXPECT_FALSE(state.ready);
    applyAnnotationImageSize(state, SurveyImageSize{3000, 4000, 1});
    ASSERT_TRUE(state.ready);
    // The ratio is 3000 / 4000 = 0.75. Full height gives a width of 600 * 0.75 = 450, which fits
    // into 800, so the height is the limit.
    const AreaSize area = annotationDrawingArea(800, 600, state.ratio);
    EXPECT_DOUBLE_EQ(area.width, 450);
    EXPECT_DOUBLE_EQ(area.height, 600);
    annotationDragStart(state, 0, 0, area);
    // Stored as fractions of the area: 450 / 450 = 1.0 and 300 / 600 = 0.5.
    annotationDragUpdate(state, 450, 300, area);
    EXPECT_EQ(pointsOf(state, 0), Json::parse("[[0.0, 0.0], [1.0, 0.5]]"));
    // Outside the area the point lands on its edge.
    annotationDragUpdate(state, 900, -20, area);
    EXPECT_EQ(pointsOf(state, 0)[2], Json::parse("[1.0, 0.0]"));
}

TEST(PhotoAnnotation, BlankSketchAndTurnedPhotoRatios) {
    const PhotoAnnotationEditorState blank = newPhotoAnnotationState(Json::array(), false);
    EXPECT_TRUE(blank.ready);
    EXPECT_DOUBLE_EQ(blank.ratio, 1.5);
    // A photo stored 4000 × 3000 with EXIF orientation 6 is seen upright: 3 : 4.
    PhotoAnnotationEditorState turned = newPhotoAnnotationState(Json::array(), true);
    // Orientation 6 turns the picture by a quarter, so the stored 400 by 300 counts as 300 by 400
    // and the ratio is 0.75.
    applyAnnotationImageSize(turned, readSurveyImageSize(testing::makeJpeg(400, 300, 6)));
    EXPECT_DOUBLE_EQ(turned.ratio, 0.75);
    PhotoAnnotationEditorState damaged = newPhotoAnnotationState(Json::array(), true);
    // Four bytes are too few to hold the dimensions. The state is marked unsupported and must not
    // become ready.
    applyAnnotationImageSize(damaged, readSurveyImageSize("\xFF\xD8\xFF\xE0"));
    EXPECT_TRUE(damaged.unsupported);
    EXPECT_FALSE(damaged.ready);
}

TEST(PhotoAnnotation, ArrowKeepsTwoPointsAndToolsStayPerLine) {
    PhotoAnnotationEditorState state = newPhotoAnnotationState(Json::array(), false);
    const AreaSize area{300, 200};
    state.tool = "arrow";
    annotationDragStart(state, 30, 20, area);
    // For an arrow each update replaces the end point. The last one is (80, 70), which in a 300 by
    // 200 area gives 80 / 300 = 0.2667 and 70 / 200 = 0.35.
    for (int k = 1; k <= 50; ++k) annotationDragUpdate(state, 30 + k, 20 + k, area);
    state.tool = "line";
    annotationDragStart(state, 0, 0, area);
    for (int k = 1; k <= 50; ++k) annotationDragUpdate(state, k, k, area);
    const Json lines = annotationLinesJson(state);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["tool"], "arrow");
    EXPECT_EQ(lines[0]["points"], Json::parse("[[0.1, 0.1], [0.26666666666666666, 0.35]]"));
    EXPECT_EQ(lines[1]["tool"], "line");
    // A freehand line keeps its start point and all 50 updates. Changing the tool in between left
    // the first line an arrow.
    EXPECT_EQ(lines[1]["points"].size(), 51u);
}

TEST(PhotoAnnotation, LineAndPointLimitsAndUndo) {
    Json many = Json::array();
    for (int k = 0; k < 200; ++k) many.push_back(Json::object({{"tool", "line"}, {"points", Json::parse("[[0, 1]]")}}));
    PhotoAnnotationEditorState state = newPhotoAnnotationState(many, false);
    const AreaSize area{100, 100};
    // With 200 lines present a new drag adds none; after the undo below there is room for exactly
    // one.
    annotationDragStart(state, 5, 5, area);
    annotationDragUpdate(state, 6, 6, area);
    EXPECT_EQ(state.lines.size(), 200u);
    ASSERT_TRUE(undoAnnotationLine(state));
    annotationDragStart(state, 5, 5, area);
    // The start and 2500 updates offer 2501 points, of which 2000 are kept. The modulo keeps x
    // inside the area and makes neighbouring points differ.
    for (int k = 0; k < 2500; ++k) annotationDragUpdate(state, k % 100, 50, area);
    ASSERT_EQ(state.lines.size(), 200u);
    EXPECT_EQ(state.lines.back().points.size(), 2000u);
    // Lines that came in go back exactly as they came (integers stay integers).
    EXPECT_EQ(writeJson(annotationLinesJson(state)[0]), R"({"tool":"line","points":[[0,1]]})");
}

TEST(PhotoAnnotation, CallersLinesAreNeverTouched) {
    const Json lines = Json::parse(R"([{"tool":"arrow","points":[[0.1,0.2],[0.3,0.4]]}])");
    const Json before = lines;
    PhotoAnnotationEditorState state = newPhotoAnnotationState(lines, false);
    // The first undo removes the only line; the next finds nothing and returns false. The caller's
    // JSON must stay unchanged through both.
    undoAnnotationLine(state);
    EXPECT_FALSE(undoAnnotationLine(state));
    EXPECT_EQ(lines, before);
    EXPECT_EQ(annotationLinesJson(state), Json::array());
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

TEST(SketchRaster, RoundCappedStrokesWithSoftEdges) {
    SketchRasterSpec spec;
    // 100 pixels for 100 units makes one unit one pixel, so the fractions below can be read as
    // pixel positions times 100.
    spec.widthPx = spec.heightPx = 100;
    spec.areaWidth = spec.areaHeight = 100;
    std::vector<SketchStroke> lines(3);
    lines[0].points = {{0.2, 0.5}, {0.8, 0.5}};  // y = 50, x 20 … 80
    lines[1].points = {{0.1, 0.1}};             // one point: not drawn
    lines[2].arrow = true;
    lines[2].points = {{0.1, 0.9}, {0.5, 0.9}};  // head strokes go back up and down from x = 50
    std::vector<std::uint8_t> mask;
    rasterizeSketchLines(mask, spec, lines);
    const auto at = [&](int x, int y) { return int(mask[y * 100 + x]); };
    EXPECT_EQ(at(50, 49), 255);  // pixel centre 49.5, 0.5 from the line
    EXPECT_EQ(at(50, 50), 255);
    // Coverage is the reach minus the distance, capped at 1, and the reach is half the width plus
    // half a pixel: 1.5 + 0.5 = 2. Here 2 - 1.5 = 0.5, and 0.5 * 255 + 0.5 truncates to 128.
    EXPECT_EQ(at(50, 51), 128);  // centre 1.5 away: half covered at width 3
    EXPECT_EQ(at(50, 52), 0);
    EXPECT_GT(at(80, 50), 0);    // round cap past the end point
    EXPECT_EQ(at(83, 50), 0);
    EXPECT_EQ(at(10, 10), 0);
    // The head: 16 px back from the tip at ±0.5 rad, ending near (36, 82) and (36, 98).
    EXPECT_GT(at(36, 82), 0);
    EXPECT_GT(at(36, 97), 0);
    // Between the shaft, 3.5 px away, and the upper head stroke, about 3.4 px away. Both are
    // beyond the reach of 2, so the head is open and not filled.
    EXPECT_EQ(at(36, 86), 0);
}

// Every pixel against the exact distance to each segment: the row bounds
// the rasteriser takes must never leave a covered pixel out.
TEST(SketchRaster, SameAsEveryPixelAgainstEverySegment) {
    SketchRasterSpec spec;
    spec.widthPx = 64;
    spec.heightPx = 48;
    spec.areaWidth = 32;
    spec.areaHeight = 24;
    spec.pixelsPerUnit = 2;
    std::vector<SketchStroke> lines(1);
    std::uint32_t seed = 11;
    const auto next = [&] {
        // A fixed seed and unsigned wraparound give the same points on each run. Dropping the low
        // 8 bits leaves 24, so the division yields values from 0 up to but not including 1.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    for (int k = 0; k < 60; ++k) lines[0].points.push_back({next(), next()});
    lines[0].points.push_back(lines[0].points.back());               // zero length
    lines[0].points.push_back({lines[0].points.back()[0], 0.9});       // vertical
    lines[0].points.push_back({0.1, lines[0].points.back()[1]});       // horizontal
    std::vector<std::uint8_t> mask;
    rasterizeSketchLines(mask, spec, lines);
    // Width 3 units at 2 pixels per unit, halved, plus half a pixel for the soft edge: 3.5 px.
    const double reach = 3.0 * 2 / 2 + 0.5;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            double best = 1e9;
            for (std::size_t i = 1; i < lines[0].points.size(); ++i) {
                const double ax = lines[0].points[i - 1][0] * 64, ay = lines[0].points[i - 1][1] * 48;
                const double dx = lines[0].points[i][0] * 64 - ax, dy = lines[0].points[i][1] * 48 - ay;
                const double px = x + 0.5 - ax, py = y + 0.5 - ay;
                const double l2 = dx * dx + dy * dy;
                // The nearest position along the segment. Clamping to 0 and 1 produces the round
                // caps, and a zero-length segment falls back to its start point instead of
                // dividing by zero.
                const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
                best = std::min(best, std::hypot(px - t * dx, py - t * dy));
            }
            // Only the nearest segment counts, so crossing strokes do not add up. At a distance of
            // 3.25 the coverage is 0.25, giving 64; at 2.5 or less it is 255.
            const int expected = best >= reach ? 0 : int(std::min(1.0, reach - best) * 255.0 + 0.5);
            ASSERT_EQ(int(mask[y * 64 + x]), expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace vantero
