// The 3D view dialog offscreen: titles and controls, the focus chip only
// with terrain, recomputation only on day and hour, taps and drags on the
// canvas, the painted colours and the hint box of a failed scene.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "planner/scene3d_fixture.hpp"
#include "planner/ui/scene3d_view_dialog.hpp"
#include "shell/form_cards.hpp"
#include "shell/map/map_fixture.hpp"

namespace vantero {
namespace {

using namespace vantero::test;

// The event lives on the stack, which works because sendEvent delivers it before returning. The
// buttons argument is the state after the event: left while pressed or dragging, none on release.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Does nothing unless the environment variable names a folder, so ordinary runs write no files.
void saveScreenshot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("VANTERO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QString::fromUtf8(name)));
}

class Scene3dViewDialogTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureMapTestApplication(); }
};

TEST_F(Scene3dViewDialogTest, HouseOpensAtMidsummerNoonAndOnlyDayAndHourRecompute) {
    Scene3dViewDialog dialog(scene3dHousePlanner());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("3D-Dach und Verschattung"));
    EXPECT_EQ(dialog.closeButton()->toolTip(), QStringLiteral("Schließen"));
    // Day 172 is 21 June in a year of 365 days: 151 days up to the end of May plus 21.
    EXPECT_EQ(dialog.dayLabel()->text(), QStringLiteral("Datum 21.6. · Tag 172"));
    EXPECT_EQ(dialog.hourLabel()->text(), QStringLiteral("Uhrzeit 12:00 MEZ (UTC+1)"));
    // isHidden asks for the widget's own hidden flag, so the result does not depend on whether a
    // parent is on screen.
    EXPECT_TRUE(dialog.focusChip()->isHidden());  // no terrain triangles
    EXPECT_FALSE(dialog.shadeChip()->isHidden());
    EXPECT_TRUE(dialog.pickedLabel()->isHidden());
    // Only the start is compared, because the sun height that follows is a computed number.
    EXPECT_TRUE(dialog.sunLabel()->text().startsWith(QStringLiteral("Blau: unverschattet · Rot: geometrisch abgeschattet · Sonnenhöhe ")));
    EXPECT_TRUE(dialog.failureHint()->isHidden());
    EXPECT_EQ(dialog.canvas()->objectName(), QStringLiteral("roof-scene-canvas"));

    // Kept to compare handles: an equal one means the same scene is still in use, a different one
    // that it was computed anew.
    const auto opened = dialog.state().scene;
    // The slider counts in percent, so 150 becomes a zoom of 1.5. Zoom and colours change the view
    // alone and must leave the scene untouched.
    dialog.zoomSlider()->setValue(150);
    dialog.shadeChip()->click();
    EXPECT_EQ(dialog.state().viewZoom, 1.5);
    EXPECT_TRUE(dialog.state().showShadeColours);
    EXPECT_EQ(dialog.state().scene, opened);

    // 334 days up to the end of November plus 21 give day 355.
    dialog.daySlider()->setValue(355);
    EXPECT_EQ(dialog.dayLabel()->text(), QStringLiteral("Datum 21.12. · Tag 355"));
    EXPECT_NE(dialog.state().scene, opened);
    const auto winter = dialog.state().scene;
    // The slider counts quarter hours: 41 / 4 = 10.25, shown as 10:15, and the 95 further down is
    // 23.75, shown as 23:45.
    dialog.hourSlider()->setValue(41);
    EXPECT_EQ(dialog.hourLabel()->text(), QStringLiteral("Uhrzeit 10:15 MEZ (UTC+1)"));
    EXPECT_EQ(dialog.state().clockHour, 10.25);
    EXPECT_NE(dialog.state().scene, winter);
    dialog.hourSlider()->setValue(95);
    EXPECT_EQ(dialog.hourLabel()->text(), QStringLiteral("Uhrzeit 23:45 MEZ (UTC+1)"));
    EXPECT_EQ(dialog.sunLabel()->text(), QStringLiteral("Sonne unter dem Horizont."));
    // With the sun below the horizon each of the three modules still has an entry, with share
    // zero, rather than the list being empty.
    EXPECT_EQ(dialog.state().moduleShares, (std::vector<double>{0.0, 0.0, 0.0}));

    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Scene3dViewDialogTest, TerrainOffersTheFocusChipSwitchedOn) {
    Scene3dViewDialog dialog(scene3dTerrainPlanner());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("3D-Gelände und Verschattung"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("3D-Gelände und Verschattung"));
    EXPECT_FALSE(dialog.focusChip()->isHidden());
    EXPECT_TRUE(dialog.focusChip()->isChecked());
    const auto scene = dialog.state().scene;
    // Focus only affects how the scene is shown, so switching it off keeps the same scene. The
    // second click switches it on again before the picture is saved.
    dialog.focusChip()->click();
    EXPECT_FALSE(dialog.state().focusTables);
    EXPECT_EQ(dialog.state().scene, scene);
    dialog.focusChip()->click();
    saveScreenshot(dialog, "scene3d-terrain.png");
}

TEST_F(Scene3dViewDialogTest, CanvasPaintsTapsAndDrags) {
    Scene3dViewDialog dialog(scene3dHousePlanner());
    dialog.show();
    QApplication::processEvents();
    Scene3dCanvas* canvas = dialog.canvas();
    // grab paints the canvas at once, so the picture and the hit list can be checked right after
    // it. The pixel near the lower left corner lies off the house and shows the background.
    QImage image = canvas->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, image.height() - 2), QColor(0xED, 0xF3, 0xF8));
    // Held by reference, so the later clicks and drags show up in it without fetching it again.
    Scene3dViewDialogState& state = dialog.state();
    ASSERT_GT(state.hitList.size(), 0u);

    // Uses the canvas's own size, so that projected points land on the pixels just painted. The
    // result fits only the current angles and zoom and would be stale after the drag below.
    const Scene3dFraming framing = frameScene3dView(state, canvas->width(), canvas->height());
    const SceneFace& module = state.scene->moduleFace(1);
    // Halfway between two opposite corners is the middle of the module, well away from its edges.
    const Vec3 mid = (module.points[0] + module.points[2]) * 0.5;
    const Point2 at = framing.screenPoint(mid);
    const QPoint tap(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    // Near-black modules with cell lines; share colours replace both.
    const QColor dark = image.pixelColor(tap);
    // A bound on the sum, 3 * 64 = 192, instead of an exact colour, since the point may fall on a
    // cell line.
    EXPECT_LT(dark.red() + dark.green() + dark.blue(), 3 * 0x40);
    dialog.shadeChip()->click();
    // The earlier image is a copy and does not follow the click, hence a second grab.
    image = canvas->grab().toImage();
    EXPECT_EQ(image.pixelColor(tap), QColor(0x22, 0x65, 0xA0));  // fully lit at noon in June

    // Press and release on the same point count as a tap, which picks the module there and fills
    // the label.
    mouse(canvas, QEvent::MouseButtonPress, tap, Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, tap, Qt::NoButton);
    EXPECT_EQ(state.pickedText, module.label + " · Direktstrahlung 100 % sichtbar");
    EXPECT_FALSE(dialog.pickedLabel()->isHidden());
    EXPECT_EQ(dialog.pickedLabel()->text(), QString::fromStdString(state.pickedText));

    const auto scene = state.scene;
    // The two moves add up to 100 pixels right and 40 down. Yaw goes from -0.5 to 0.3 and pitch
    // from 0.7 to 0.5, so dragging down lowers the pitch.
    mouse(canvas, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, QPoint(350, 300), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, QPoint(400, 340), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, QPoint(400, 340), Qt::NoButton);
    EXPECT_DOUBLE_EQ(state.viewYaw, -0.5 + 100 * 0.008);
    EXPECT_DOUBLE_EQ(state.viewPitch, 0.7 - 40 * 0.005);
    // Turning the view must not recompute the scene either.
    EXPECT_EQ(state.scene, scene);
    EXPECT_FALSE(state.pickedText.empty());  // a drag is no tap

    // Repaints with the turned angles before the next tap.
    canvas->grab();
    // A tap that meets no face clears the earlier pick and hides its label again.
    mouse(canvas, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::NoButton);
    EXPECT_EQ(state.pickedText, "");
    EXPECT_TRUE(dialog.pickedLabel()->isHidden());
}

TEST_F(Scene3dViewDialogTest, FailedSceneShowsItsSentenceInPlaceOfTheCanvas) {
    Json planner = scene3dHousePlanner();
    // Only the roofs are emptied; the rest of the house planner stays, so the failure comes from
    // the missing faces.
    planner["roofs"] = Json::array();
    Scene3dViewDialog dialog(planner);
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.canvas()->isHidden());
    EXPECT_FALSE(dialog.failureHint()->isHidden());
    EXPECT_EQ(dialog.failureHint()->text(), QStringLiteral("Zuerst Dachflächen erfassen."));
    EXPECT_TRUE(dialog.focusChip()->isHidden());
    // The dialog must still close normally when it has no scene to show.
    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace vantero
