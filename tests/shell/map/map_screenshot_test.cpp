// Draws a map window with loopback tiles, a roof, an obstacle, modules with
// cell lines, a measuring line and handles; with VANTERO_SCREENSHOT_DIR set
// the picture is kept there for a look by eye.
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include "map_fixture.hpp"
#include "planner/string_colors.hpp"
#include "planner/ui/map_overlay_painter.hpp"
#include "shell/map/map_view.hpp"

namespace vantero {
namespace {

TEST(MapScreenshot, TilesPolygonsAndModules) {
    testing::ensureMapTestApplication();
    testing::TileServer server;
    // An empty cache is needed for the request count below: tiles left from an earlier run could
    // be drawn without asking the server.
    const auto folder = testing::freshFolder("screenshot");
    TileProvider::Options options;
    options.diskCacheFolder = folder;
    auto provider = std::make_shared<TileProvider>(std::make_shared<HttpClient>(), options);
    MapTileHosts hosts;
    hosts.osm = server.host() + "/osm";

    MapView view;
    view.resize(900, 560);
    view.moveTo({51.2, 9.5}, 20.3);
    view.setTileLayer(provider, tileSourceFor("osm", Json::array(), hosts));
    const MapCamera& cam = view.camera();
    // Shapes are laid out in window pixels and turned into coordinates by the current camera, so
    // size and position must be set before this is used.
    auto geo = [&](double x, double y) { return cam.screenToGeo({x, y}); };

    std::vector<MapPolygon> polygons;
    MapPolygon obstacle{{geo(620, 120), geo(700, 120), geo(700, 190), geo(620, 190)},
                        QColor(0xF4, 0x43, 0x36, 102), QColor(0xF4, 0x43, 0x36), 2};
    polygons.push_back(obstacle);
    MapPolygon roof{{geo(150, 90), geo(760, 90), geo(760, 470), geo(150, 470)},
                    QColor(0, 0x7A, 0xFF, 46), Qt::white, 2.5};
    polygons.push_back(roof);
    std::vector<ModuleLayoutItem> items;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 13; ++col) {
            // Modules are 32 by 64 px on a grid of 34 by 68, which leaves gaps of 2 px between
            // columns and 4 px between rows.
            const double x = 175 + col * 34, y = 110 + row * 68;
            if (x > 590 && y < 200) continue;  // the obstacle
            ModuleLayoutItem item;
            item.corners = {geo(x, y), geo(x + 32, y), geo(x + 32, y + 64), geo(x, y + 64)};
            items.push_back(item);
            // Rows 0 and 1 belong to string 0, rows 2 and 3 to string 1. Row 4 has no string and
            // gets the thin grey outline.
            const int string = row < 2 ? 0 : (row < 4 ? 1 : -1);
            const QColor outline =
                string < 0 ? QColor(0x62, 0x67, 0x6C)
                           : QColor::fromRgba(stringColorArgb(Json{{"device", 0}, {"tracker", string}, {"port", 0}}));
            polygons.push_back(MapPolygon{{item.corners.begin(), item.corners.end()}, QColor(0x10, 0x12, 0x14),
                                          outline, string < 0 ? 0.6 : 1.5});
        }
    }
    view.setPolygons(std::move(polygons));
    view.setOverlays({std::make_shared<ModuleLayoutLayer>(std::move(items))});
    view.setPolylines({MapPolyline{{geo(150, 510), geo(760, 510)}, QColor(0xFF, 0xB3, 0x40), 4}});
    std::vector<MapMarker> handles;
    for (const ScreenPoint s : {ScreenPoint{150, 90}, ScreenPoint{760, 90}, ScreenPoint{760, 470}, ScreenPoint{150, 470}}) {
        MapMarker m;
        m.position = geo(s.x, s.y);
        m.size = {18, 18};
        m.paint = [](QPainter& p, const QRectF& r) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0xFF, 0xB3, 0x40), 3));
            p.setBrush(Qt::white);
            // The 3 px pen reaches 1.5 px beyond the ellipse, so an inset of 2 px keeps the ring
            // inside the marker's rectangle.
            p.drawEllipse(r.adjusted(2, 2, -2, -2));
        };
        handles.push_back(m);
    }
    view.setMarkers(std::move(handles));

    // Painting is what makes the view ask for tiles. This first picture is thrown away; the one
    // after settleTiles contains them.
    view.grab();
    testing::settleTiles(*provider);
    const QImage picture = view.grab().toImage();
    EXPECT_GT(server.requests(), 0);
    // A module's fill, away from its cell lines.
    EXPECT_EQ(picture.pixelColor(177 + 34, 150), QColor(0x10, 0x12, 0x14));
    const QString dir = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
    // With the variable unset or empty nothing is written, and the test rests on the two checks
    // above.
    if (!dir.isEmpty()) picture.save(QDir(dir).filePath("map-view.png"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantero
