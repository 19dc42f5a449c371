#include <cmath>

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_pdf_text.hpp"

namespace vantero {
namespace {

std::vector<std::size_t> pieceLengths(const std::string& text) {
    std::vector<std::size_t> lengths;
    for (const BlockPtr& b : splitPdfText(text, 9)) lengths.push_back(utf16Length(b->text));
    return lengths;
}

std::string withBlankAt(std::size_t length, std::size_t blank) {
    std::string text(length, 'x');
    text[blank] = ' ';
    return text;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(SplitPdfText, PiecesOfAtMost800EndAfterALateBlank) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {"1000 without blanks", std::string(1000, 'x'), {800, 200}},
        {"blank at 600", withBlankAt(1000, 600), {601, 399}},
        {"blank at 800 ends the piece after it", withBlankAt(1000, 800), {801, 199}},
        {"blank at 400 is too early", withBlankAt(1000, 400), {800, 200}},
        {"blank at 401 is late enough", withBlankAt(1000, 401), {402, 598}},
        {"blank at 801 is past the piece", withBlankAt(1000, 801), {800, 200}},
        {"exactly 800", std::string(800, 'x'), {800}},
        {"2500 without blanks", std::string(2500, 'x'), {800, 800, 800, 100}},
        {"empty gives no block", "", {}},
        // Umlauts are one character each, though two bytes.
        {"umlauts", repeated("ä", 1000), {800, 200}},
    };
    for (const Case& c : cases) EXPECT_EQ(pieceLengths(c.text), c.lengths) << c.name;
}

TEST(SplitPdfText, AnEmojiAcrossTheCutStaysWhole) {
    // The emoji's two code units would fall on positions 799 and 800.
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string text = std::string(799, 'a') + emoji + std::string(200, 'b');
    const std::vector<BlockPtr> pieces = splitPdfText(text, 10);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->text, std::string(799, 'a'));
    EXPECT_EQ(pieces[1]->text, emoji + std::string(200, 'b'));
    EXPECT_DOUBLE_EQ(pieces[1]->fontSize, 10);
    // One position earlier it ends the first piece whole.
    const std::vector<BlockPtr> earlier = splitPdfText(std::string(798, 'a') + emoji + std::string(200, 'b'), 10);
    ASSERT_EQ(earlier.size(), 2u);
    EXPECT_EQ(earlier[0]->text, std::string(798, 'a') + emoji);
}

TEST(SurveyTargetLabel, SectionTitleThenFieldLabelElseTheId) {
    const SurveyTemplate t = survey_test::smallTemplate();
    EXPECT_EQ(surveyTargetLabel(t, "roof"), "Dach");
    EXPECT_EQ(surveyTargetLabel(t, "p03_neigung"), "Neigung");
    EXPECT_EQ(surveyTargetLabel(t, "p01_zugang"), "Zugang geklärt");
    // "usage" is walked as well.
    EXPECT_EQ(surveyTargetLabel(t, "p02_ignoriert"), "Wird nicht geprüft");
    EXPECT_EQ(surveyTargetLabel(t, "media"), "media");
    EXPECT_EQ(surveyTargetLabel(t, ""), "");
    EXPECT_EQ(surveyCatalogVersion(t), "test-1");
}

TEST(PaintSketchLines, PointsAreFractionsFromTheTopLeft) {
    Block area = *drawingBlock(200, 100);
    paintSketchLines(area, parseJson(R"([
      {"tool": "line", "points": [[0, 0], [0.5, 0.25], [1, 1]]},
      {"tool": "line", "points": [[0.3, 0.3]]},
      {"tool": "arrow", "points": []}
    ])"));
    ASSERT_EQ(area.strokes.size(), 1u);
    const StrokePath& line = area.strokes[0];
    ASSERT_EQ(line.points.size(), 3u);
    EXPECT_DOUBLE_EQ(line.points[1][0], 100);
    EXPECT_DOUBLE_EQ(line.points[1][1], 25);
    EXPECT_DOUBLE_EQ(line.points[2][0], 200);
    EXPECT_DOUBLE_EQ(line.points[2][1], 100);
    EXPECT_EQ(line.color, (Color{211, 47, 47}));
    EXPECT_DOUBLE_EQ(line.width, 2);
}

TEST(PaintSketchLines, ArrowHeadFollowsFirstToLastPoint) {
    // The arrow runs right along the middle, bends up and comes back down
    // to the middle: its head points right, whatever the bend does.
    Block area = *drawingBlock(400, 200);
    paintSketchLines(area, parseJson(R"([{"tool": "arrow", "points": [[0, 0.5], [0.5, 0.5], [0.7, 0.1], [1, 0.5]]}])"));
    ASSERT_EQ(area.strokes.size(), 3u);
    const double c = 10 * std::cos(0.5), s = 10 * std::sin(0.5);
    // Offsets −0.5 then +0.5 rad from the direction, measured with y up:
    // the first stroke goes back and up the page, the second back and down.
    for (std::size_t k : {1u, 2u}) {
        ASSERT_EQ(area.strokes[k].points.size(), 2u);
        EXPECT_DOUBLE_EQ(area.strokes[k].points[0][0], 400);
        EXPECT_DOUBLE_EQ(area.strokes[k].points[0][1], 100);
        EXPECT_NEAR(area.strokes[k].points[1][0], 400 - c, 1e-9);
    }
    EXPECT_NEAR(area.strokes[1].points[1][1], 100 - s, 1e-9);
    EXPECT_NEAR(area.strokes[2].points[1][1], 100 + s, 1e-9);

    // Pointing down the page (y from top grows): the head strokes go back up.
    Block down = *drawingBlock(100, 100);
    paintSketchLines(down, parseJson(R"([{"tool": "arrow", "points": [[0.5, 0], [0.5, 1]]}])"));
    ASSERT_EQ(down.strokes.size(), 3u);
    EXPECT_NEAR(down.strokes[1].points[1][1], 100 - c, 1e-9);
    EXPECT_NEAR(down.strokes[2].points[1][1], 100 - c, 1e-9);
    EXPECT_NEAR(down.strokes[1].points[1][0] + down.strokes[2].points[1][0], 100, 1e-9);
}

}  // namespace
}  // namespace vantero
