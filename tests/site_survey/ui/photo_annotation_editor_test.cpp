// The annotation editor offscreen: geometry of the oriented photo, drags,
// the tools, undo, and what it returns.
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "document/image_fixture.hpp"
#include "site_survey/ui/photo_annotation_editor.hpp"

#include "survey_ui_application.hpp"

namespace vantero {
namespace {

// Drives the annotation editor with synthetic mouse input and compares its state, its rendered
// pixels and the JSON it returns. A test builds an editor from existing lines and an optional
// photo, usually fixes the canvas size so that coordinates can be worked out by hand, shows it and
// draws through drag. Buttons are found by object name or by their German text, so renaming either
// breaks the lookups. state() is read while drawing goes on, result() once the editor has been
// accepted or rejected.
class AnnotationEditor : public ::testing::Test {
protected:
    void SetUp() override { test::ensureSurveyUiApplication(); }
    // Takes both points relative to the drawing area and adds its top left corner, so tests need
    // not allow for margins beside a narrow photo. With the default 4 steps the moves land at 1/4,
    // 2/4, 3/4 and the end of the way.
    void drag(PhotoAnnotationEditor& editor, QPointF from, QPointF to, int steps = 4) {
        AnnotationCanvas* canvas = editor.canvas();
        const QPointF origin = canvas->drawingArea().topLeft();
        QTest::mousePress(canvas, Qt::LeftButton, {}, (origin + from).toPoint());
        for (int k = 1; k <= steps; ++k) {
            const QPointF p = origin + from + (to - from) * (double(k) / steps);
            // A move changes no button but lists the left one as held, which is how Qt describes a
            // drag. Its position keeps fractions, while press and release are rounded to whole
            // pixels.
            QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, (origin + to).toPoint());
    }
};

TEST_F(AnnotationEditor, TurnedPhotoIsMarkedAsSeen) {
    // Stored 400 × 300 with orientation 6: seen upright as 300 × 400.
    PhotoAnnotationEditor editor(Json::array(), testing::makeJpeg(400, 300, 6), "Foto markieren");
    editor.canvas()->setFixedSize(800, 600);
    editor.show();
    ASSERT_TRUE(editor.state().ready);
    EXPECT_DOUBLE_EQ(editor.state().ratio, 0.75);
    // The height limits the fit: 600 high at ratio 0.75 is 450 wide, and the remaining 350 are
    // split into 175 on either side.
    EXPECT_EQ(editor.canvas()->drawingArea(), QRectF(175, 0, 450, 600));
    drag(editor, {0, 0}, {450, 300});
    const QImage shot = editor.grab().toImage();
    shot.save("/tmp/survey_annotation_editor.png");
    EXPECT_TRUE(editor.canvas()->photoShown());
    editor.findChild<QPushButton*>("accept")->click();
    ASSERT_TRUE(editor.result());
    // Points come back as fractions of the photo as seen: (450, 300) in an area of 450 × 600
    // becomes (1.0, 0.5).
    const Json& points = (*editor.result())[0]["points"];
    EXPECT_EQ(points.front(), Json::parse("[0.0, 0.0]"));
    EXPECT_EQ(points.back(), Json::parse("[1.0, 0.5]"));
}

TEST_F(AnnotationEditor, ArrowToolUndoAndLeavingWithoutAccepting) {
    const Json before = Json::parse(R"([{"tool":"line","points":[[0.5,0.5]]}])");
    PhotoAnnotationEditor editor(before, std::nullopt, "Skizze · Dach");
    editor.canvas()->setFixedSize(600, 400);
    editor.show();
    // Without a photo the expected ratio is that of the canvas, 600 / 400 = 1.5.
    EXPECT_DOUBLE_EQ(editor.state().ratio, 1.5);
    auto* undo = editor.findChild<QToolButton*>("undo");
    EXPECT_TRUE(undo->isEnabled());
    auto chip = [&](const char* text) {
        for (QPushButton* b : editor.findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    chip("Pfeil")->click();
    EXPECT_TRUE(chip("Pfeil")->isChecked());
    drag(editor, {60, 40}, {300, 200}, 20);
    chip("Zeichnen")->click();
    drag(editor, {10, 10}, {20, 20}, 5);
    ASSERT_EQ(editor.state().lines.size(), 3u);
    EXPECT_EQ(editor.state().lines[1].points.size(), 2u);
    EXPECT_TRUE(editor.state().lines[1].arrow);
    EXPECT_FALSE(editor.state().lines[2].arrow);
    editor.grab().toImage().save("/tmp/survey_sketch_editor.png");
    undo->click();
    EXPECT_EQ(editor.state().lines.size(), 2u);
    editor.reject();
    EXPECT_FALSE(editor.result());
    EXPECT_EQ(before, Json::parse(R"([{"tool":"line","points":[[0.5,0.5]]}])"));
}

TEST_F(AnnotationEditor, OpensOverMostOfTheScreen) {
    // A laptop screen, whole and with a panel along the top.
    EXPECT_EQ(annotationEditorGeometry(QRect(0, 0, 1366, 768)), QRect(68, 38, 1229, 691));
    // The expected rectangle is nine tenths of the available area, centred in it: 740 × 0.9 = 666,
    // and (740 - 666) / 2 = 37 added to the panel's 28 gives 65.
    EXPECT_EQ(annotationEditorGeometry(QRect(0, 28, 1366, 740)), QRect(68, 65, 1229, 666));

    // Shown where nothing maximises it, the editor still takes most of the
    // screen and its drawing area more than a token corner.
    for (bool photo : {true, false}) {
        PhotoAnnotationEditor editor(Json::array(), photo ? std::optional(testing::makeJpeg(400, 300)) : std::nullopt,
                                     photo ? "Foto markieren" : "Skizze · Dach");
        fitAnnotationEditorToScreen(editor);
        EXPECT_TRUE(editor.windowState() & Qt::WindowMaximized);
        // The request a desktop without window manager never carries out.
        editor.setWindowState(editor.windowState() & ~Qt::WindowMaximized);
        editor.show();
        // Lets queued resize and layout events run, because the window and canvas are measured
        // right afterwards.
        QCoreApplication::processEvents();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect wanted = annotationEditorGeometry(available);
        EXPECT_EQ(editor.size(), wanted.size()) << photo;
        const QRectF area = editor.canvas()->drawingArea();
        // A photo keeps its ratio, so one side may fall well short of the screen; the larger of
        // the two shares has to reach 0.6.
        EXPECT_GE(std::max(area.width() / available.width(), area.height() / available.height()), 0.6) << photo;
        // Only a photo has an original to keep unchanged.
        EXPECT_EQ(editor.findChild<QLabel*>("originalNote") != nullptr, photo);
    }
}

int redPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. A pixel of (200, 50, 50) counts, while a pale (255, 200,
            // 200), as on a softened line edge, does not.
            count += c.red() > 180 && c.green() < 120 && c.blue() < 120;
        }
    }
    return count;
}

TEST_F(AnnotationEditor, UndoneLineLeavesTheDrawnLayer) {
    PhotoAnnotationEditor editor(Json::array(), std::nullopt, "Skizze · Start");
    editor.canvas()->setFixedSize(300, 200);
    editor.show();
    drag(editor, {20, 20}, {280, 180}, 10);
    drag(editor, {20, 180}, {280, 20}, 10);
    EXPECT_GT(redPixels(editor.canvas()->grab().toImage()), 200);
    editor.findChild<QToolButton*>("undo")->click();
    editor.findChild<QToolButton*>("undo")->click();
    // Has to be zero, not just fewer: a line still held in the drawn layer after undo would show
    // up here.
    EXPECT_EQ(redPixels(editor.canvas()->grab().toImage()), 0);
    EXPECT_FALSE(editor.findChild<QToolButton*>("undo")->isEnabled());
}

TEST_F(AnnotationEditor, DamagedPhotoCannotBeMarkedButKeepsItsLines) {
    const Json lines = Json::parse(R"([{"tool":"arrow","points":[[0.1,0.1],[0.2,0.2]]}])");
    // The first four bytes are those of a JPEG, but no image follows. The length 11 is these 4
    // bytes plus the 7 letters, and the g ends the hex escape before it.
    PhotoAnnotationEditor editor(lines, std::string("\xFF\xD8\xFF\xE0garbage", 11), "Foto markieren");
    editor.canvas()->setFixedSize(400, 300);
    editor.show();
    EXPECT_TRUE(editor.state().unsupported);
    drag(editor, {10, 10}, {100, 100});
    // The drag has to be ignored, or accept would return a second line below.
    EXPECT_EQ(editor.state().lines.size(), 1u);
    editor.grab().toImage().save("/tmp/survey_editor_unsupported.png");
    editor.findChild<QPushButton*>("accept")->click();
    ASSERT_TRUE(editor.result());
    EXPECT_EQ(*editor.result(), lines);
}

}  // namespace
}  // namespace vantero
