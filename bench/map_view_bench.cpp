// The planner map's frame (tiles in memory, 20 polygons of 200 vertices,
// 5,000 modules with cell lines) offscreen on one thread, the cell lines of
// 5,000 modules, and one disk-cache hit with its decode.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "geodata/tile_disk_cache.hpp"
#include "planner/module_cell_lines.hpp"
#include "planner/ui/map_overlay_painter.hpp"
#include "shell/map/map_view.hpp"
#include "shell/map/tile_provider.hpp"
#include "workspace/http_client.hpp"

namespace vantero {
namespace {

QApplication& app() {
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // and not locals.
    static int argc = 1;
    static char name[] = "map_view_bench";
    static char* argv[] = {name, nullptr};
    // Must precede the constructor, which picks the platform plugin; offscreen lets the benchmark
    // run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt allows one application object per process, so later calls return this one. It is never
    // deleted.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A photo-like 256 px JPEG: noise over a gradient, about the size of an
// aerial tile.
std::string aerialTileJpeg(int seed) {
    QImage image(256, 256, QImage::Format_RGB32);
    unsigned state = 2166136261u + static_cast<unsigned>(seed);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // A linear congruential step; the unsigned arithmetic wraps by definition, so a seed
            // yields the same picture each time.
            state = state * 1664525u + 1013904223u;
            // Keeps the top five bits, a noise value from 0 to 31. The brightest red is then 90 +
            // 63 + 31 = 184, so no channel passes 255.
            const int n = static_cast<int>(state >> 27);
            image.setPixel(x, y, qRgb(90 + x / 4 + n, 100 + y / 5 + n, 80 + n));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes.toStdString();
}

std::filesystem::path benchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "vantero-map-bench";
    // Leftovers of an earlier run are removed, so each benchmark starts with an empty cache.
    std::filesystem::remove_all(folder);
    return folder;
}

// The scene owns the view alone, while the provider and the layer are shared pointers that are
// also handed to the view.
struct Scene {
    std::unique_ptr<MapView> view;
    std::shared_ptr<TileProvider> provider;
    std::shared_ptr<ModuleLayoutLayer> layer;
};

Scene buildScene(const std::filesystem::path& folder) {
    // A widget can't be constructed before the application object exists.
    app();
    Scene scene;
    scene.view = std::make_unique<MapView>();
    scene.view->resize(1200, 760);
    // Size and position must be set before the camera is used below: both the visible tiles and
    // the conversions from pixels to coordinates depend on them.
    scene.view->moveTo({51.2, 9.5}, 19.4);
    MapTileHosts hosts;
    hosts.esri = "http://127.0.0.1:9";  // never reached: every tile is on disk
    const TileSource source = tileSourceFor("esri", Json::array(), hosts);
    {
        // The inner scope ends this cache object before the provider is set up on the same folder.
        TileDiskCache disk(folder);
        // The seed depends on the tile position, so neighbouring tiles get different noise.
        for (const TileId& t : scene.view->camera().visibleTiles(19)) disk.write("esri", t, aerialTileJpeg(t.x * 7 + t.y));
    }
    TileProvider::Options options;
    options.diskCacheFolder = folder;
    scene.provider = std::make_shared<TileProvider>(std::make_shared<HttpClient>(), options);
    scene.view->setTileLayer(scene.provider, source);
    QImage warm(1200, 760, QImage::Format_ARGB32_Premultiplied);
    // A first frame is drawn ahead of the measurement so that the view requests its tiles. Waiting
    // for the provider and then running the pending events lets the loading finish before the
    // timed frames.
    scene.view->render(&warm);
    scene.provider->waitIdle();
    QCoreApplication::processEvents();

    std::vector<MapPolygon> polygons;
    const MapCamera& cam = scene.view->camera();
    for (int k = 0; k < 20; ++k) {
        MapPolygon p;
        // Centres lie 240 px apart across and 180 px down: k = 7 gives (540, 270). The shapes are
        // ellipses with half axes of 80 and 64 px.
        const double cx = 60 + (k % 5) * 240, cy = 90 + (k / 5) * 180, r = 80;
        for (int i = 0; i < 200; ++i) {
            const double a = 2 * std::numbers::pi * i / 200;
            p.points.push_back(cam.screenToGeo({cx + r * std::cos(a), cy + r * 0.8 * std::sin(a)}));
        }
        p.fill = QColor(0, 0x7A, 0xFF, 46);
        p.outline = Qt::white;
        p.outlineWidth = 2.5;
        polygons.push_back(std::move(p));
    }
    // 100 × 50 modules of 12 × 15 px.
    std::vector<ModuleLayoutItem> items;
    const QColor outlines[] = {QColor(0x28, 0x78, 0xB5), QColor(0x16, 0x8A, 0x70), QColor(0x62, 0x67, 0x6C)};
    for (int row = 0; row < 50; ++row) {
        for (int col = 0; col < 100; ++col) {
            const double x = col * 12.0, y = row * 15.2;
            ModuleLayoutItem item;
            // The spacing of 12 × 15.2 px fills the 1200 × 760 view exactly with 100 × 50 modules;
            // each quad is slightly smaller, leaving gaps of 0.5 and 0.7 px.
            const ScreenPoint px[4] = {{x, y}, {x + 11.5, y}, {x + 11.5, y + 14.5}, {x, y + 14.5}};
            MapPolygon quad;
            for (int i = 0; i < 4; ++i) {
                item.corners[i] = cam.screenToGeo(px[i]);
                quad.points.push_back(item.corners[i]);
            }
            quad.fill = QColor(0x10, 0x12, 0x14);
            // Outlines change in bands of five rows: row 12 gives 12 / 5 % 3 = 2, the third
            // colour, which also gets the thin 0.6 line.
            quad.outline = outlines[(row / 5) % 3];
            quad.outlineWidth = (row / 5) % 3 == 2 ? 0.6 : 1.5;
            polygons.push_back(std::move(quad));
            items.push_back(item);
        }
    }
    scene.view->setPolygons(std::move(polygons));
    scene.layer = std::make_shared<ModuleLayoutLayer>(std::move(items));
    scene.view->setOverlays({scene.layer});
    return scene;
}

void BM_MapFrame(benchmark::State& state) {
    Scene scene = buildScene(benchFolder());
    QImage frame(1200, 760, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        scene.view->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond);

void BM_ModuleCellGridLines5000(benchmark::State& state) {
    std::vector<std::array<Point2, 4>> modules;
    for (int i = 0; i < 5000; ++i) {
        const double x = (i % 100) * 22.0, y = (i / 100) * 36.0;
        // The corners are skewed by a pixel, so no edge runs parallel to an axis.
        modules.push_back({Point2{x, y}, Point2{x + 20, y + 1}, Point2{x + 19, y + 35}, Point2{x - 1, y + 34}});
    }
    std::vector<CellLine> lines;
    for (auto _ : state) {
        // The lines are appended, so the list is emptied for each pass. clear() keeps the
        // capacity, which spares later passes the reallocation, and the counter below reports one
        // pass.
        lines.clear();
        for (const auto& m : modules) appendModuleCellGridLines(m, false, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_ModuleCellGridLines5000)->Unit(benchmark::kMicrosecond);

void BM_DiskCacheHit(benchmark::State& state) {
    app();
    const auto folder = benchFolder();
    TileDiskCache disk(folder);
    const std::string jpeg = aerialTileJpeg(3);
    for (int i = 0; i < 64; ++i) disk.write("esri", {19, 1000 + i, 2000}, jpeg);
    int i = 0;
    for (auto _ : state) {
        // The index cycles through the 64 tiles written above, so each read asks for a stored one.
        const auto bytes = disk.read("esri", {19, 1000 + (i++ % 64), 2000});
        QImage image;
        image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["tileBytes"] = static_cast<double>(jpeg.size());
    // The folder is deleted after the loop, outside the measured time.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DiskCacheHit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantero
