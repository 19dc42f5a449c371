// The planner map area offscreen: tiles only for a real background, the
// notice strip, layers brought up to date in place, tile failures, the two
// dialogs and screenshots of a drawing and of a gable dormer.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "geodata/address_search.hpp"
#include "layout/geo_fixture.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "planner/ui/area_from_dimensions_dialog.hpp"
#include "planner/ui/dormer_dialog.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "planner/ui/site_boundary_actions.hpp"
#include "shell/german_number_field.hpp"
#include "shell/map/map_fixture.hpp"
#include "shell/map/map_view.hpp"
#include "shell/modal_dialog_answers.hpp"
#include "shell/scripted_file_dialogs.hpp"

namespace vantero {
namespace {

using test::PlannerScreenFixture;

// Each test opens a planner, chooses a background and then calls build(), which makes the map area
// from the screen, the tile provider and the hosts set up here. frame() waits for the tiles and
// takes the picture. Background and hosts must be set before build(), because the map is made with
// them; later changes to the planner reach it through refresh().
class PlannerMapAreaTest : public PlannerScreenFixture {
protected:
    void SetUp() override {
        testing::ensureMapTestApplication();
        PlannerScreenFixture::SetUp();
        // A fresh cache folder keeps tiles of an earlier run from answering in the server's place,
        // which would spoil the request counts.
        folder = testing::freshFolder("planner-map");
        TileProvider::Options options;
        options.diskCacheFolder = folder;
        tiles = std::make_shared<TileProvider>(std::make_shared<HttpClient>(), options);
        hosts.osm = server.host() + "/osm";
    }
    // The area goes first, since it was built on the screen and the tile provider; the base
    // fixture takes down the rest afterwards.
    void TearDown() override {
        area.reset();
        tiles.reset();
        PlannerScreenFixture::TearDown();
    }
    void build() {
        // The builder returns a plain pointer, which the unique_ptr takes over; an area from an
        // earlier build() is deleted.
        area.reset(buildPlannerMap(*screen, tiles, Json::array(), hosts));
        area->resize(900, 560);
        area->show();
        QApplication::processEvents();
    }
    QImage frame() {
        // The tiles are waited for before events are processed, so that repaints they ask for are
        // done when the widget is grabbed.
        testing::settleTiles(*tiles);
        QApplication::processEvents();
        return area->grab().toImage();
    }
    // Pictures are written only when the environment variable names a folder; otherwise a run
    // leaves none behind.
    void keep(const QImage& image, const char* name) {
        const QByteArray dir = qgetenv("VANTERO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) image.save(QDir(QString::fromUtf8(dir)).filePath(QString::fromUtf8(name)));
    }

    testing::TileServer server;
    std::filesystem::path folder;
    std::shared_ptr<TileProvider> tiles;
    MapTileHosts hosts;
    std::unique_ptr<PlannerMapArea> area;
};

TEST_F(PlannerMapAreaTest, NoBackgroundRequestsNoTile) {
    openWith(onePlanner());
    screen->mapBackgroundKey = "none";
    build();
    // The frame is drawn for its side effect: by then a map that wanted tiles would have asked for
    // them, so the count of 0 means something.
    frame();
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(area->noticeLabel()->text(), QStringLiteral("Zeichenfläche ohne Kartenhintergrund"));
    EXPECT_TRUE(area->fitButton()->isVisibleTo(area.get()));
}

TEST_F(PlannerMapAreaTest, SurveyOfficeNoticesAndLayersUpdatedInPlace) {
    Json planner = onePlanner();
    // One roof names its origin in dataSource, the other in source. The notice must pick up both
    // and put them behind the map's own credit.
    planner["roofs"][0]["dataSource"] = "LoD2 LGL 2024";
    planner["roofs"].push_back(test::southRoof("roof-2", 5, 4, "pitched", 30, 15, 0));
    planner["roofs"][1]["source"] = "3D-Gebäudemodell NRW";
    openWith(planner);
    screen->mapBackgroundKey = "osm";
    build();
    frame();
    QApplication::processEvents();
    const QString notice = area->noticeLabel()->text();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("© OpenStreetMap-Mitwirkende · LGL BW"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("Geobasis NRW · dl-de/zero-2-0"))) << notice.toStdString();

    MapView* map = &area->map();
    // The same map address and the same number of child widgets before and after show that
    // refresh() updated the area without building it again.
    const int children = static_cast<int>(area->findChildren<QWidget*>().size());
    startDrawing(*screen, "roof");
    area->refresh();
    EXPECT_EQ(&area->map(), map);
    EXPECT_EQ(static_cast<int>(area->findChildren<QWidget*>().size()), children);
    // While a drawing is under way, the roofs' labels are left out of the scene.
    EXPECT_TRUE(area->scene().labels.empty());
}

TEST_F(PlannerMapAreaTest, AnAdoptedAddressMovesTheMapToItsZoom) {
    openWith(onePlanner());
    screen->mapBackgroundKey = "none";
    build();
    // The map starts far from the address and at another zoom, so the position and the zoom of 20
    // can only come from the adopted hit.
    area->moveMapTo(LatLng{51.0, 7.0}, 17.0);
    // GeoJSON puts longitude first: 9.1829 is the longitude and 48.7758 the latitude. Swapped, the
    // map would land on another continent.
    const Json hit = Json{{"geometry", {{"coordinates", Json::array({9.1829, 48.7758})}}},
                          {"properties", {{"city", "Stuttgart"}}}};
    adoptAddressHit(*screen, hit);
    area->refresh();
    EXPECT_DOUBLE_EQ(area->map().camera().zoom(), 20.0);
    EXPECT_NEAR(area->map().camera().center().latDeg, 48.7758, 1e-9);
    EXPECT_NEAR(area->map().camera().center().lonDeg, 9.1829, 1e-9);

    // Undo follows at the present zoom.
    area->moveMapTo(LatLng{48.7758, 9.1829}, 18.0);
    // A centre request carries no zoom, so refresh() moves the map and keeps the 18 set just
    // before.
    screen->cameraCenterRequest = LatLng{48.78, 9.19};
    area->refresh();
    EXPECT_DOUBLE_EQ(area->map().camera().zoom(), 18.0);
}

// A site imported while the map looks elsewhere is brought into view: the
// camera is the one the fit control gives.
TEST_F(PlannerMapAreaTest, AnImportedSiteIsInView) {
    controller->project()["system"]["installationType"] = "ground";
    Json planner = test::basePlanner();
    // The area lies 2000 to 2300 east and 1500 to 1700 north of the origin, so a map that merely
    // went to the origin would not be centred on it.
    planner["roofs"].push_back(newGroundAreaFromPolygon(test::rectangle(2000, 1500, 2300, 1700), "Feld Nord"));
    openWith(planner);
    screen->mapBackgroundKey = "none";
    // The folder has to exist before the export writes into it.
    std::filesystem::create_directories(folder);
    test::ScriptedFileDialogs dialogs;
    // The dialogs are registered by pointer to a local object, so the registration must be taken
    // back before this test returns.
    setFileDialogs(&dialogs);
    // The same path answers both the export and the import, so the file written first is the one
    // read back.
    dialogs.answer = QString::fromStdString((folder / "grenzen.geojson").string());
    exportSiteBoundaries(*screen, nullptr, false);
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    // The roofs are emptied and committed, so the single roof counted after the import can only
    // come from the file.
    screen->planner["roofs"] = Json::array();
    commitPlannerEdit(*screen);

    build();
    ASSERT_TRUE(screen->mapReady);
    area->moveMapTo(LatLng{51.0, 7.0}, 17.0);
    // The answer has to be arranged beforehand, because the import doesn't return until its dialog
    // is closed.
    test::answerNextDialog(QStringLiteral("Fortfahren"));
    importSiteBoundaries(*screen, area.get(), nullptr);
    setFileDialogs(nullptr);
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    ASSERT_EQ(screen->planner["roofs"].size(), 1u);
    // The camera is copied before the fit control moves the map; the copy is what the two views
    // are compared by.
    const MapCamera imported = area->map().camera();
    area->fitMapToRoofs();
    EXPECT_NEAR(imported.center().latDeg, area->map().camera().center().latDeg, 1e-9);
    EXPECT_NEAR(imported.center().lonDeg, area->map().camera().center().lonDeg, 1e-9);
    EXPECT_DOUBLE_EQ(imported.zoom(), area->map().camera().zoom());
    // Two equally wrong cameras would pass the comparison above, so this lower bound also rules
    // out a view zoomed far out.
    EXPECT_GT(imported.zoom(), 15.0);
}

// A background's credit stands under its picture only: tiles that never
// arrive (offline) leave the map empty and credit nobody.
TEST_F(PlannerMapAreaTest, ABackgroundIsCreditedOnlyWhileItsPictureShows) {
    openWith(onePlanner());
    screen->mapBackgroundKey = "osm";
    // This path serves no picture, which stands in for being offline.
    hosts.osm = server.host() + "/fehler";
    build();
    frame();
    QApplication::processEvents();
    EXPECT_FALSE(area->map().showsPicture());
    EXPECT_FALSE(area->noticeLabel()->text().contains(QStringLiteral("OpenStreetMap")))
        << area->noticeLabel()->text().toStdString();

    // The same map once the tiles come.
    area.reset();
    TileProvider::Options options;
    options.diskCacheFolder = testing::freshFolder("planner-map-online");
    tiles = std::make_shared<TileProvider>(std::make_shared<HttpClient>(), options);
    hosts.osm = server.host() + "/osm";
    build();
    frame();
    QApplication::processEvents();
    EXPECT_TRUE(area->map().showsPicture());
    EXPECT_TRUE(area->noticeLabel()->text().startsWith(QStringLiteral("© OpenStreetMap-Mitwirkende")))
        << area->noticeLabel()->text().toStdString();
}

TEST_F(PlannerMapAreaTest, ASecondTileFailureRebuildsNothing) {
    openWith(onePlanner());
    hosts.osm = server.host() + "/fehler";
    screen->mapBackgroundKey = "osm";
    build();
    frame();
    QApplication::processEvents();
    // The first failure has already happened while the frame was drawn, so the count taken next
    // includes whatever redraw it caused.
    EXPECT_EQ(screen->plannerMessage, kTileFailureNotice);
    const int before = view.redraws;
    // The notice is already up, so reporting a failure again must not cause another redraw.
    area->reportTileFailure();
    QApplication::processEvents();
    EXPECT_EQ(view.redraws, before);
}

TEST_F(PlannerMapAreaTest, ScreenshotsOfADrawingAndOfAGableDormer) {
    openWith(onePlanner());
    screen->mapBackgroundKey = "osm";
    build();
    area->fitMapToRoofs();
    startDrawing(*screen, "obstacle");
    const LocalProjection projection = initLocalProjection(test::kOrigin);
    // The points are given as east and north of the origin and turned into latitude and longitude,
    // because the tap handler takes map positions. Three taps without closing the outline give
    // three handles and an open draft line.
    for (const auto& [east, north] : {std::pair{1.0, 1.0}, {3.0, 1.0}, {3.0, 3.0}}) {
        const LatLng p = projection.toLatLng({east, north});
        handlePlannerMapTap(*screen, p.lat, p.lng);
    }
    area->refresh();
    EXPECT_EQ(area->scene().handles.size(), 3u);
    EXPECT_TRUE(area->scene().draftLine);
    const QImage drawing = frame();
    EXPECT_FALSE(drawing.isNull());
    keep(drawing, "planner-drawing.png");

    // The unfinished obstacle is dropped first, so its three points don't run into the dormer's
    // outline.
    cancelDrawing(*screen);
    startDrawing(*screen, "dormer");
    for (const auto& [east, north] : {std::pair{3.0, 1.0}, {7.0, 1.0}, {7.0, 4.0}, {3.0, 4.0}}) {
        const LatLng p = projection.toLatLng({east, north});
        handlePlannerMapTap(*screen, p.lat, p.lng);
    }
    // The answer is applied directly, without showing the dialog.
    applyDormerAnswer(*screen, Json{{"kind", "gable"}, {"tilt", 30}, {"azimuth", 0}, {"clearance", 0.3}});
    area->refresh();
    // The azimuth counts south as 0°, west as 90° and east as −90°. A gable front at 0° therefore
    // has its two slopes facing west and east, both at the entered 30°; with the south face that
    // makes three labels.
    ASSERT_EQ(area->scene().labels.size(), 3u);
    EXPECT_EQ(area->scene().labels[0].text, "Süd · 30°");
    EXPECT_EQ(area->scene().labels[1].text, "West · 30°");
    EXPECT_EQ(area->scene().labels[2].text, "Ost · 30°");
    const QImage dormer = frame();
    keep(dormer, "planner-gable-dormer.png");
    EXPECT_GT(server.requests(), 0);
}

TEST_F(PlannerMapAreaTest, DormerDialogFollowsTheKindTable) {
    openWith(onePlanner());
    DormerDialog dialog(screen->planner["roofs"][0]);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gaube belegen"));
    EXPECT_EQ(dialog.dialogState().tilt, 20.0);
    EXPECT_TRUE(dialog.addButton()->isEnabled());
    // Choosing a kind also sets its own tilt: 30° for the gable at index 2, 12° for the flat one
    // at index 1. The flat kind is chosen last, so it is the one found in the answer.
    dialog.kindBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.dialogState().kind, "gable");
    EXPECT_EQ(dialog.dialogState().tilt, 30.0);
    // The labels change with the kind too: the azimuth becomes that of the dormer's front, and for
    // a flat dormer the tilt is that of the modules.
    EXPECT_EQ(dialog.azimuthField()->labelText(), QStringLiteral("Gaubenfront (Süd 0°, Ost −90°, West 90°)"));
    dialog.kindBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.dialogState().tilt, 12.0);
    EXPECT_EQ(dialog.tiltField()->labelText(), QStringLiteral("Modulneigung auf flacher Gaube (°)"));
    dialog.addButton()->click();
    ASSERT_TRUE(dialog.answer());
    EXPECT_EQ((*dialog.answer())["kind"], Json("flat"));
}

TEST_F(PlannerMapAreaTest, AreaDialogPreviewsAndKeepsRefusedInput) {
    AreaFromDimensionsDialog dialog(LatLng{51.0, 7.0}, "Dachfläche 2", false);
    // The two numbers differ by the slope: 60 m² × cos 35° = 49,15 m² on the ground.
    EXPECT_EQ(dialog.previewLabel()->text(), QStringLiteral("Dachfläche: 60,00 m² · Grundriss: 49,15 m²"));
    // A missing width must be refused without a record. Once it is filled in, the same dialog
    // submits, so a refusal does not use it up.
    dialog.dialogState().width.reset();
    dialog.submit();
    EXPECT_FALSE(dialog.record());
    EXPECT_EQ(dialog.errorLabel()->text(), QString::fromUtf8(kDimensionsMissing));
    dialog.dialogState().width = 10.0;
    dialog.submit();
    ASSERT_TRUE(dialog.record());
    EXPECT_EQ((*dialog.record())["name"], Json("Dachfläche 2"));
}

// Seen: the typed area overlapped the face at the map's centre; the dialog
// closed, said the overlap in a notice, and every typed value was gone.
TEST_F(PlannerMapAreaTest, AnAreaThatOverlapsKeepsTheDialogOpenWithItsValuesAndSaysItAtTheCentre) {
    controller->project()["location"] = Json{{"lat", 51.0}, {"lon", 7.0}};
    Json planner = test::basePlanner();
    // The existing face sits on the very point where the dialog opens, so any new area centred
    // there overlaps it.
    planner["roofs"].push_back(buildAreaFromDimensions(LatLng{51.0, 7.0}, "Dachfläche 1", true, 0, 6, 35, 10));
    openWith(planner);
    const QString typed[6] = {QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("40"), QStringLiteral("-90")};
    bool answered = false;
    // The handler is set up first and runs while the dialog is open; openAreaFromDimensionsDialog
    // returns only after that. The answered flag shows that it ran, since its checks would
    // otherwise be skipped unnoticed.
    test::answerNextModal<AreaFromDimensionsDialog>([&](AreaFromDimensionsDialog& dialog) {
        answered = true;
        auto* name = dialog.findChild<QLineEdit*>();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Ostdach"));
        // Fields 0 to 3 hold the dimensions and angles, with the azimuth last. Field 4 is the
        // centre's latitude, and field 5 lies beside it.
        for (int i = 0; i < 4; ++i) {
            QLineEdit* edit = dialog.field(i)->lineEdit();
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, typed[i]);
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        // The dialog fits its view with the message too: nothing moves, no scroll bar comes.
        auto* scroll = dialog.findChild<QScrollArea*>();
        QWidget* title = scroll->widget()->findChildren<QLabel*>().front();
        // The positions are taken before the refusal and compared after it, so a message that
        // pushes the form about is caught.
        const QPoint titleAt = title->mapToGlobal(QPoint());
        const QPoint centreAt = dialog.field(4)->lineEdit()->mapToGlobal(QPoint());
        const QPoint besideAt = dialog.field(5)->lineEdit()->mapToGlobal(QPoint());
        // Return submits from the azimuth field. The refusal must move the focus to the latitude,
        // the field that can resolve it.
        QTest::keyClick(dialog.field(3)->lineEdit(), Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_EQ(title->mapToGlobal(QPoint()), titleAt);
        EXPECT_EQ(dialog.field(4)->lineEdit()->mapToGlobal(QPoint()), centreAt);
        EXPECT_EQ(dialog.field(5)->lineEdit()->mapToGlobal(QPoint()), besideAt);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.record());
        const QString said = QStringLiteral("„Ostdach“ überlappt „Dachfläche 1“. Mittelpunkt verschieben oder Maße verkleinern.");
        EXPECT_EQ(dialog.field(4)->shownError(), said);
        EXPECT_EQ(dialog.focusWidget(), dialog.field(4)->lineEdit());
        // Said once, at its field: the hint box stays shut.
        EXPECT_TRUE(dialog.errorLabel()->text().isEmpty());
        EXPECT_EQ(name->text(), QStringLiteral("Ostdach"));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.field(i)->text(), typed[i]) << i;

        // 20 m further south, the centre takes the refusal away and the area is made.
        QLineEdit* lat = dialog.field(4)->lineEdit();
        lat->selectAll();
        // The decimal comma is German input. 51 − 50,9998 = 0,0002°, and a degree of latitude is
        // about 111 km, so the centre moves some 22 m, clear of a face only a few metres deep.
        QTest::keyClicks(lat, QStringLiteral("50,9998"));
        QTest::keyClick(lat, Qt::Key_Tab);
        EXPECT_TRUE(dialog.field(4)->shownError().isEmpty());
        dialog.createButton()->click();
    });
    openAreaFromDimensionsDialog(*screen, nullptr, nullptr);
    ASSERT_TRUE(answered);
    // The stored planner is read, not the dialog, so this proves that the new area was really
    // saved beside the first.
    ASSERT_EQ(storedPlanner()["roofs"].size(), 2u);
    EXPECT_EQ(storedPlanner()["roofs"][1]["name"], Json("Ostdach"));
    EXPECT_EQ(storedPlanner()["roofs"][1]["azimuth"], Json(-90.0));
}

// Seen: while the values were typed, the dialog showed a scroll bar though
// half of it was empty. Each value typed key by key and left by Tab, the
// dialog still shows all of itself without one.
TEST_F(PlannerMapAreaTest, TheAreaDialogTypedIntoNeedsNoScrollBar) {
    AreaFromDimensionsDialog dialog(LatLng{51.0, 7.0}, "Dachfläche 2", false);
    dialog.show();
    QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The last value uses the typographic minus sign, not the hyphen; the check at the end shows
    // that it is read as −90.
    const QString typed[4] = {QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("40"), QStringLiteral("−90")};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = dialog.field(i)->lineEdit();
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        for (const QChar ch : typed[i]) {
            // The character travels as the event's text, which is what a line edit inserts, so the
            // key code can stay unknown.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
            // Events run after each character, so the dialog can lay itself out in the half-typed
            // states too, not just once per value.
            QApplication::processEvents();
        }
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
        // A maximum of 0 means there is nothing to scroll. It is checked after each field, so a
        // failure names the one that caused it.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << i;
    }
    EXPECT_EQ(dialog.dialogState().azimuth, -90.0);
}

}  // namespace
}  // namespace vantero
