// "Dachflächen auswählen" offscreen: pre-selection, tick rules, the
// 20-roof limit and the answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "geodata/citygml_fixtures.hpp"
#include "geodata/citygml_reader.hpp"
#include "planner/ui/roof_face_selection_dialog.hpp"
#include "shell/map/map_fixture.hpp"

namespace vantero {
namespace {

// Ids count from zero and names from one, so faces(2) holds f0 "3D-Dachfläche 1" and f1
// "3D-Dachfläche 2". The shared azimuth and tilt are what the subtitle check below relies on.
Json faces(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json face = Json::object();
        face["id"] = std::string("f").append(std::to_string(i));
        face["name"] = std::string("3D-Dachfläche ").append(std::to_string(i + 1));
        face["azimuth"] = -90;
        face["roofTilt"] = 35;
        list.push_back(std::move(face));
    }
    return list;
}

class RoofFaceSelectionDialogTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is constructed, and SetUp runs ahead
    // of each test body.
    void SetUp() override { testing::ensureMapTestApplication(); }
};

TEST_F(RoofFaceSelectionDialogTest, EighteenRoofsLeaveRoomForTwo) {
    const Json list = faces(5);
    // The roof count goes to the pre-selection and to the dialog alike: 20 - 18 leaves two places,
    // so the first two faces start ticked.
    RoofFaceSelectionDialog dialog(list, roofFacePreselection(list, 18), 18);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dachflächen auswählen"));
    EXPECT_TRUE(dialog.faceBox(0)->isChecked());
    EXPECT_TRUE(dialog.faceBox(1)->isChecked());
    EXPECT_FALSE(dialog.faceBox(2)->isChecked());
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("2 von 5 Flächen ausgewählt"));
    EXPECT_TRUE(dialog.adoptButton()->isEnabled());
    EXPECT_NE(dialog.findChildren<QLabel*>().size(), 0);
    // One matching label is enough. Azimuth -90 must read as Ost, and the tilt 35 with a decimal
    // comma and one digit.
    bool subtitleShown = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        subtitleShown = subtitleShown || label->text() == QStringLiteral("Ost · Dachneigung 35,0°");
    }
    EXPECT_TRUE(subtitleShown);

    // A third tick is accepted but exceeds the two free places, so only the adopt button locks.
    // Unticking face 0 brings the count back to two.
    dialog.faceBox(2)->click();
    EXPECT_FALSE(dialog.adoptButton()->isEnabled());
    dialog.faceBox(0)->click();
    EXPECT_TRUE(dialog.adoptButton()->isEnabled());
    dialog.adoptButton()->click();
    ASSERT_TRUE(dialog.answer().has_value());
    // The answer holds zero-based positions in the list, not the ids.
    EXPECT_EQ(*dialog.answer(), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(RoofFaceSelectionDialogTest, FullPlannerAndDormers) {
    const Json list = faces(3);
    RoofFaceSelectionDialog full(list, roofFacePreselection(list, 20), 20);
    EXPECT_FALSE(full.faceBox(0)->isChecked());
    EXPECT_FALSE(full.adoptButton()->isEnabled());
    // Cancelling leaves the optional empty, which callers can tell apart from a list.
    full.cancelButton()->click();
    EXPECT_FALSE(full.answer().has_value());

    // The dormer of the real fixture brings its main roof and goes with it.
    const Json building = parseCityGmlBuildings(test::cityGmlFixture("dormer_roof"), std::nullopt, "t").at(0);
    RoofFaceSelectionDialog dialog(building["roofs"], roofFacePreselection(building["roofs"], 0), 0);
    const QByteArray dir = qgetenv("VANTERO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("roof-face-selection.png")));
    }
    // The tick is read right before each click: unticking roof 0 also clears its dormer 2, and a
    // blind click would tick that one again.
    for (std::size_t i = 0; i < 3; ++i) {
        if (dialog.faceBox(i)->isChecked()) dialog.faceBox(i)->click();
    }
    dialog.faceBox(2)->click();
    EXPECT_TRUE(dialog.faceBox(0)->isChecked());
    EXPECT_FALSE(dialog.faceBox(1)->isChecked());
    dialog.faceBox(0)->click();
    EXPECT_FALSE(dialog.faceBox(2)->isChecked());
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("0 von 3 Flächen ausgewählt"));
}

}  // namespace
}  // namespace vantero
