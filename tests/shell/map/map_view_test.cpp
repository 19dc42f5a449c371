/*
 * Drives real map views and tile providers against the loopback server and checks what they draw,
 * request and report. A view asks for tiles while it is painted, so the tile tests grab it once,
 * let settleTiles deliver the answers and then look at a second picture. The gesture tests send Qt
 * input events and turn screen points into coordinates and back, so their expectations are pixel
 * positions. Shared state is limited to the fixture's server, HTTP client and cache folder, which
 * each test gets anew.
 */
#include "shell/map/map_view.hpp"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "map_fixture.hpp"
#include "planner/ui/string_plan_painter.hpp"

namespace vantero {
namespace {

using testing::TileServer;

struct MapViewTest : ::testing::Test {
    TileServer server;
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::filesystem::path cacheFolder;

    void SetUp() override {
        testing::ensureMapTestApplication();
        // The folder is named after the running test, so tests do not find each other's cached
        // tiles.
        cacheFolder = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(cacheFolder); }

    // Each call gives a provider with empty memory on the same disk folder. Two calls in one test
    // therefore act like two starts of the program.
    std::shared_ptr<TileProvider> provider() {
        TileProvider::Options options;
        options.workers = 2;
        options.diskCacheFolder = cacheFolder;
        return std::make_shared<TileProvider>(http, options);
    }
    // The path picks the server's behaviour, for example "/fehler" for status 500, while the view
    // still believes it is using the ordinary map source.
    TileSource osm(const std::string& path = "/osm") {
        MapTileHosts hosts;
        hosts.osm = server.host() + path;
        return tileSourceFor("osm", Json::array(), hosts);
    }
    static std::unique_ptr<MapView> view(int w = 512, int h = 384) {
        auto v = std::make_unique<MapView>();
        v->resize(w, h);
        v->moveTo({51.2, 9.5}, 17);
        return v;
    }
};

// Grabbing paints the view, so reading the colour also triggers the requests for missing tiles.
QColor centreColour(MapView& v) { return v.grab().toImage().pixelColor(v.width() / 2, v.height() / 2); }

TEST_F(MapViewTest, TilesComeOverHttpAndAReopenedViewDrawsFromDisk) {
    {
        auto p = provider();
        auto v = view();
        v->setTileLayer(p, osm());
        // No answer can have been delivered yet, so the background shows. This same grab sends the
        // first requests.
        EXPECT_EQ(centreColour(*v), MapView::backgroundColor());
        testing::settleTiles(*p);
        const int first = server.requests();
        // A view of 512 by 384 px needs at least 2 by 2 tiles of 256 px and touches at most 3 by 3
        // when it is not aligned; the upper limit leaves a little room.
        EXPECT_GE(first, 4);
        EXPECT_LE(first, 12);
        EXPECT_NE(centreColour(*v), MapView::backgroundColor());
        for (const std::string& agent : server.userAgents()) EXPECT_EQ(agent, kTileUserAgent);
        // Drawing again asks for nothing new.
        v->grab();
        testing::settleTiles(*p);
        EXPECT_EQ(server.requests(), first);
    }
    // A new screen (fresh memory, same support folder) draws without a request.
    const int before = server.requests();
    // The first provider and view are gone with the block above, so the disk folder is the only
    // place these tiles can come from.
    auto p = provider();
    auto v = view();
    v->setTileLayer(p, osm());
    v->grab();
    testing::settleTiles(*p);
    EXPECT_EQ(server.requests(), before);
    EXPECT_NE(centreColour(*v), MapView::backgroundColor());
}

TEST_F(MapViewTest, NoBackgroundMakesNoRequest) {
    auto p = provider();
    auto v = view();
    v->setTileLayer(p, tileSourceFor("none", Json::array(), MapTileHosts{}));
    // Painted before the count is read, since a view that has not been drawn would make no request
    // in any case.
    const QImage picture = v->grab().toImage();
    testing::settleTiles(*p);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(picture.pixelColor(10, 10), QColor("#EAF0F4"));
}

TEST_F(MapViewTest, WmsTilesAskWithTheExactAddress) {
    const Json sources = Json::array({Json{{"key", "dop"}, {"url", server.url("/wms?map=dop")}, {"layers", "rgb"}}});
    auto p = provider();
    auto v = view(256, 256);
    const TileSource source = tileSourceFor("dop", sources, MapTileHosts{});
    v->setTileLayer(p, source);
    v->grab();
    testing::settleTiles(*p);
    const auto targets = server.targets();
    ASSERT_FALSE(targets.empty());
    // The level is that of the camera, 17, so the first visible tile is one the view has to ask
    // for.
    const TileId centre = v->camera().visibleTiles(17).front();
    // The server records only path and query, so its own base address is cut off before comparing.
    const std::string expected = tileRequestUrl(source, centre).substr(server.url("").size());
    EXPECT_NE(std::find(targets.begin(), targets.end(), expected), targets.end()) << expected;
    // rfind with position 0 tests for a prefix. The source address already has a query, so the WMS
    // parameters must follow with "&" and not with a second "?".
    EXPECT_EQ(expected.rfind("/wms?map=dop&service=WMS&request=GetMap&layers=rgb&styles=&format=image%2Fjpeg", 0), 0u);
}

TEST_F(MapViewTest, FailedTilesStayEmptyReportOnceAndAreNotCached) {
    for (const char* path : {"/fehler", "/kurz", "/text"}) {
        // The server counts through all three rounds, so each round works with the difference from
        // its own start.
        const int before = server.requests();
        auto p = provider();
        auto v = view(256, 256);
        std::vector<TileId> failures;
        v->setOnTileFailure([&](const TileId& tile, const std::string&) { failures.push_back(tile); });
        v->setTileLayer(p, osm(path));
        v->grab();
        testing::settleTiles(*p);
        const int asked = server.requests() - before;
        EXPECT_GE(asked, 1) << path;
        // One report for each request: none is lost, and none comes twice.
        EXPECT_EQ(static_cast<int>(failures.size()), asked) << path;
        // Drawing again neither asks again nor reports again.
        const QImage picture = v->grab().toImage();
        testing::settleTiles(*p);
        EXPECT_EQ(server.requests() - before, asked) << path;
        EXPECT_EQ(static_cast<int>(failures.size()), asked) << path;
        EXPECT_EQ(picture.pixelColor(128, 128), MapView::backgroundColor()) << path;
    }
    // A missing folder is as good as an empty one, because freshFolder does not create it. The
    // three routes share the folder, so one look at the end covers them all.
    EXPECT_FALSE(std::filesystem::exists(cacheFolder) && !std::filesystem::is_empty(cacheFolder));
}

TEST_F(MapViewTest, TilesLeavingTheViewAndAClosedViewAreCancelled) {
    // With the answers held back the requests stay open, which makes cancelling visible in
    // openRequests().
    server.hold();
    auto p = provider();
    int heard = 0;
    {
        auto v = view(256, 256);
        v->setOnTileFailure([&](const TileId&, const std::string&) { ++heard; });
        v->setTileLayer(p, osm());
        v->grab();
        EXPECT_GT(p->openRequests(), 0u);
        // Far away: the old tiles are no longer wanted.
        v->moveTo({48.1, 11.5}, 17);
        v->grab();
        const std::size_t openHere = p->openRequests();
        EXPECT_GT(openHere, 0u);
        v->moveTo({53.5, 10.0}, 17);
        v->grab();
        // Without cancelling, the requests of all three places would add up here instead of
        // staying within the number of the second.
        EXPECT_LE(p->openRequests(), openHere);
    }
    // The view is gone: everything it asked for is cancelled.
    EXPECT_EQ(p->openRequests(), 0u);
    // The workers may still be waiting for held answers, so the server is released before
    // settleTiles waits for them.
    server.release();
    testing::settleTiles(*p);
    // A cancelled tile is not a failed one, and nothing may call back into a view that no longer
    // exists.
    EXPECT_EQ(heard, 0);
}

TEST_F(MapViewTest, AFailureCallbackMayCloseTheViewAndTheProvider) {
    auto p = provider();
    auto v = view(512, 512);
    int heard = 0;
    v->setOnTileFailure([&](const TileId&, const std::string&) {
        ++heard;
        // Destroys the view, and then the test's hold on the provider, while the view's own
        // callback is still running. Code that touches its members after the callback would fail
        // here.
        v.reset();
        p.reset();
    });
    // The callback empties p, so a plain pointer is kept for waiting. It is used only before the
    // events are processed; settleTiles would touch the provider again afterwards.
    TileProvider* raw = p.get();
    v->setTileLayer(p, osm("/fehler"));
    v->grab();
    raw->waitIdle();
    QCoreApplication::processEvents();
    // A 512 by 512 view asks for at least four tiles and all of them fail, but the first report
    // closes the view, so the others must be dropped.
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(v);
}

TEST_F(MapViewTest, CameraLimitsFitAndCallbacks) {
    auto v = view(400, 300);
    int firstLayouts = 0;
    int cameraChanges = 0;
    auto fresh = std::make_unique<MapView>();
    fresh->setOnFirstLayout([&] { ++firstLayouts; });
    fresh->setOnCameraChanged([&](const MapCamera&) { ++cameraChanges; });
    fresh->resize(400, 300);
    fresh->show();
    // A second size after showing: the first layout must be reported once and not for each resize.
    fresh->resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(firstLayouts, 1);
    EXPECT_TRUE(fresh->laidOut());
    fresh->moveTo({51.2, 9.5}, 25);
    // The requested level 25 is cut to the largest one, 22.
    EXPECT_EQ(fresh->camera().zoom(), 22.0);
    EXPECT_GE(cameraChanges, 3);

    const std::vector<GeoPoint> roof{{51.2000, 9.5000}, {51.2003, 9.5006}, {51.1999, 9.5004}};
    v->fitTo(roof, 30, 20);
    for (const GeoPoint& g : roof) {
        const ScreenPoint s = v->toScreen(g);
        // With a margin of 30 px in a 400 by 300 view the points must lie between 30 and 370
        // across and between 30 and 270 down; the 0.01 absorbs rounding.
        EXPECT_GE(s.x, 29.99);
        EXPECT_LE(s.x, 370.01);
        EXPECT_GE(s.y, 29.99);
        EXPECT_LE(s.y, 270.01);
    }
}

TEST_F(MapViewTest, GesturesPanZoomAndTap) {
    auto v = view(400, 300);
    v->show();
    std::vector<GeoPoint> taps;
    v->setOnTap([&](const GeoPoint& g) { taps.push_back(g); });

    // Wheel zoom keeps the point under the cursor (Strg: the view has no focus here).
    const QPointF cursor(100, 80);
    const GeoPoint under = v->toGeo({cursor.x(), cursor.y()});
    // An angle of 240 is two notches of 120, and the level goes from 17 to 18, so one notch is
    // worth half a level.
    QWheelEvent wheel(cursor, v->mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.get(), &wheel);
    EXPECT_NEAR(v->camera().zoom(), 18.0, 1e-9);
    EXPECT_NEAR(v->toScreen(under).x, cursor.x(), 1e-6);
    EXPECT_NEAR(v->toScreen(under).y, cursor.y(), 1e-6);

    // A drag pans by the pointer's way.
    const GeoPoint centre = v->camera().center();
    QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(200, 150));
    // The old centre starts at (200, 150) and must end at (260, 170), so the whole way of 60 and
    // 20 px counts, including the part before the drag is recognised.
    QTest::mouseMove(v.get(), QPoint(230, 160));
    QTest::mouseMove(v.get(), QPoint(260, 170));
    QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(260, 170));
    const ScreenPoint oldCentre = v->toScreen(centre);
    EXPECT_NEAR(oldCentre.x, 260, 1e-6);
    EXPECT_NEAR(oldCentre.y, 170, 1e-6);
    EXPECT_TRUE(taps.empty());

    // A tap reports its position; a double tap does not zoom.
    const double zoom = v->camera().zoom();
    QTest::mouseClick(v.get(), Qt::LeftButton, {}, QPoint(50, 60));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_NEAR(v->toScreen(taps[0]).x, 50, 1e-6);
    QTest::mouseDClick(v.get(), Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(v->camera().zoom(), zoom);

    // Double tap and drag upward zooms in.
    QTest::mouseClick(v.get(), Qt::LeftButton, {}, QPoint(200, 150));
    // The second press is kept down after a complete click, which is what tells this gesture from
    // a plain drag. Moving up by 60 px gives half a level, so 120 px make a whole one.
    QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(v.get(), QPoint(200, 90));
    QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(200, 90));
    EXPECT_NEAR(v->camera().zoom(), zoom + 0.5, 1e-9);
}

TEST_F(MapViewTest, PinchZoomsAroundTheFingers) {
    auto v = view(400, 300);
    v->show();
    // Static, so the touch device is created once and stays valid for the rest of the process.
    static QPointingDevice* device = QTest::createTouchDevice();
    const GeoPoint between = v->toGeo({200, 150});
    QTest::touchEvent(v.get(), device).press(0, QPoint(150, 150)).press(1, QPoint(250, 150));
    // The fingers go from 100 to 200 px apart. Twice the distance is one level, 17 to 18, and
    // their middle at (200, 150) stays where it was.
    QTest::touchEvent(v.get(), device).move(0, QPoint(100, 150)).move(1, QPoint(300, 150));
    QTest::touchEvent(v.get(), device).release(0, QPoint(100, 150)).release(1, QPoint(300, 150));
    EXPECT_NEAR(v->camera().zoom(), 18.0, 1e-9);
    EXPECT_NEAR(v->toScreen(between).x, 200, 1e-6);
    EXPECT_NEAR(v->toScreen(between).y, 150, 1e-6);
}

TEST_F(MapViewTest, MarkersTapAndDrag) {
    auto v = view(400, 300);
    v->show();
    int tapped = 0;
    int mapTaps = 0;
    GeoPoint draggedTo{}, droppedAt{};
    v->setOnTap([&](const GeoPoint&) { ++mapTaps; });
    MapMarker handle;
    handle.position = v->toGeo({100, 100});
    handle.size = {20, 20};
    handle.paint = [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::white); };
    handle.onDrag = [&](const GeoPoint& g) { draggedTo = g; };
    handle.onDragEnd = [&](const GeoPoint& g) { droppedAt = g; };
    MapMarker label;
    label.position = v->toGeo({300, 200});
    label.size = {40, 20};
    label.paint = [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::black); };
    label.onTap = [&] { ++tapped; };
    v->setMarkers({handle, label});

    const GeoPoint centre = v->camera().center();
    // Hits the handle 2 px beside its centre. The positions checked below are those of the pointer
    // itself, without this offset.
    QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(102, 98));
    QTest::mouseMove(v.get(), QPoint(150, 140));
    QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(160, 150));
    // The last move was at x = 150 and the release at x = 160, so the release reports through
    // onDragEnd and not through onDrag as well.
    EXPECT_NEAR(v->toScreen(draggedTo).x, 150, 1e-6);
    EXPECT_NEAR(v->toScreen(droppedAt).y, 150, 1e-6);
    // Dragging a handle does not move the map.
    EXPECT_NEAR(v->toScreen(centre).x, 200, 1e-6);

    // The label covers x from 280 to 320 and y from 190 to 210, so the click lands on it, and the
    // map beneath must not hear a tap.
    QTest::mouseClick(v.get(), Qt::LeftButton, {}, QPoint(310, 205));
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(mapTaps, 0);
    const QImage picture = v->grab().toImage();
    EXPECT_EQ(picture.pixelColor(300, 200), QColor(Qt::black));

    // Two handles 12 px apart overlap: the click takes the one it is nearer,
    // also when that one lies below; on the middle line the upper one.
    std::vector<int> taps;
    std::vector<MapMarker> pair(2);
    for (int k = 0; k < 2; ++k) {
        pair[k].position = v->toGeo({100.0 + 12 * k, 100});
        pair[k].size = {28, 28};
        pair[k].paint = [](QPainter&, const QRectF&) {};
        // k is captured by value, since the loop variable is gone when the click comes; taps is
        // shared by reference.
        pair[k].onTap = [&taps, k] { taps.push_back(k); };
    }
    v->setMarkers(pair);
    // The handles cover 86 to 114 and 98 to 126, so each of these clicks lies on both. The middle
    // line is at 106: 99 and 103 go to the first handle, 109 and 113 to the second, and 106 itself
    // to the second, which was added later.
    for (int x : {99, 103, 109, 113, 106}) QTest::mouseClick(v.get(), Qt::LeftButton, {}, QPoint(x, 100));
    EXPECT_EQ(taps, (std::vector<int>{0, 0, 1, 1, 1}));
}

TEST_F(MapViewTest, PolygonsFillAndOutline) {
    auto v = view(300, 300);
    MapPolygon roof;
    for (const ScreenPoint s : {ScreenPoint{50, 50}, ScreenPoint{250, 50}, ScreenPoint{250, 250}, ScreenPoint{50, 250}}) {
        roof.points.push_back(v->toGeo(s));
    }
    roof.fill = QColor(0x10, 0x12, 0x14);
    roof.outline = QColor(0xFF, 0xB3, 0x40);
    roof.outlineWidth = 6;
    v->setPolygons({roof});
    const QImage picture = v->grab().toImage();
    EXPECT_EQ(picture.pixelColor(150, 150), QColor(0x10, 0x12, 0x14));
    // The outline of 6 px is centred on the edge at y = 50 and covers about 47 to 53, so it lies
    // over the fill there.
    EXPECT_EQ(picture.pixelColor(150, 50), QColor(0xFF, 0xB3, 0x40));
    EXPECT_EQ(picture.pixelColor(20, 20), MapView::backgroundColor());
}

TEST(StringPlanPainter, UnstrungModulesAreBlue) {
    testing::ensureMapTestApplication();
    QImage image(432, 232, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Two modules on a roof of 10 by 5, with an empty list of strings, so neither module belongs
    // to one.
    StringPlanPainter(parseJson(R"({"polygon":[[0,0],[10,0],[10,5],[0,5]],"modules":[[0,0,1,1.7],[2,0,1,1.7]]})"),
                      Json::array())
        .paint(painter, QSizeF(432, 232));
    painter.end();
    // Beside the number, inside the module.
    EXPECT_EQ(image.pixelColor(20, 200), QColor(0x12, 0x67, 0xA0));
    EXPECT_EQ(image.pixelColor(300, 100), QColor(0xE5, 0xEB, 0xE5));
}

TEST_F(MapViewTest, TheWheelZoomsOnlyAFocusedMapOrWithStrgAndElseScrollsThePage) {
    // A map inside a scrolling page, as the planner has it.
    QScrollArea page;
    page.resize(500, 400);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* map = new MapView;
    map->setFixedHeight(300);
    column->addWidget(map);
    // Makes the content far taller than the 400 px page, so that there is something to scroll.
    column->addSpacing(1500);
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.show();
    page.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the "clicked before" case
    // depends on that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    map->moveTo({51.2, 9.5}, 17);
    QScrollBar* bar = page.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    const auto turnWheel = [&](Qt::KeyboardModifiers modifiers) {
        const QPointF at(100, 80);
        QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // Qt passes a wheel event on to the parent widget if the receiver ignores it. The page can
        // therefore scroll only when the map declines the event.
        QApplication::sendEvent(map, &wheel);
    };
    const struct Case {
        const char* name;
        bool focused;
        Qt::KeyboardModifiers modifiers;
        bool zooms;
    } cases[] = {{"passing over", false, Qt::NoModifier, false},
                 {"with Strg", false, Qt::ControlModifier, true},
                 {"clicked before", true, Qt::NoModifier, true}};
    for (const Case& c : cases) {
        // Scroll position and level are set back for each case, so a case does not inherit the
        // effect of the one before.
        bar->setValue(0);
        map->moveTo({51.2, 9.5}, 17);
        if (c.focused) {
            QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(150, 150));
            ASSERT_TRUE(map->hasFocus()) << c.name;
        } else {
            // The focus is taken away explicitly, because showing and activating the page may
            // already have given it to the map.
            map->clearFocus();
        }
        turnWheel(c.modifiers);
        // Exactly one of the two must happen in each case: the map zooms and the page stays, or
        // the page scrolls and the level remains 17.
        EXPECT_EQ(map->camera().zoom() != 17.0, c.zooms) << c.name;
        EXPECT_EQ(bar->value() > 0, !c.zooms) << c.name;
    }
}

}  // namespace
}  // namespace vantero
