/*
 * Converts between latitude and longitude, zoom-dependent world pixels and EPSG:3857 metres, and
 * runs the map camera on top of these conversions. The camera keeps its centre as a geographic
 * point and caches that point's world pixel, which holds for one zoom only, so a method that
 * changes centre or zoom ends in update(). Screen positions are world pixels shifted by the cached
 * centre and half the viewport.
 */
#include "geodata/web_mercator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantero {

namespace {

// At this latitude the projected y reaches π, which makes the world a square with y from 0 to the
// world size.
constexpr double kMaxLatDeg = 85.0511287798066;
// Half the equator in EPSG:3857 metres (earth radius 6378137 m).
constexpr double kOriginShiftM = 20037508.342789244;

double clampZoom(double zoom) { return std::clamp(zoom, kMapMinZoom, kMapMaxZoom); }

}  // namespace

ScreenPoint geoToWorldPx(const GeoPoint& point, double zoom) {
    const double world = kTileSizePx * std::exp2(zoom);
    const double lat = std::clamp(point.latDeg, -kMaxLatDeg, kMaxLatDeg) * std::numbers::pi / 180.0;
    const double x = (point.lonDeg + 180.0) / 360.0 * world;
    // At latitude 0 the logarithm is 0 and y is half the world, 128 at zoom 0; at the upper limit
    // it is π and y is 0.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * world;
    return {x, y};
}

GeoPoint worldPxToGeo(const ScreenPoint& world, double zoom) {
    const double size = kTileSizePx * std::exp2(zoom);
    const double lon = world.x / size * 360.0 - 180.0;
    // Undoes the y formula: n falls from π at the top edge to −π at the bottom. x is not wrapped,
    // so a pixel outside the world gives a longitude beyond ±180°.
    const double n = std::numbers::pi * (1.0 - 2.0 * world.y / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lat, lon};
}

MercatorBounds tileBoundsMeters(const TileId& tile) {
    const double span = 2.0 * kOriginShiftM / std::exp2(tile.z);
    MercatorBounds b;
    b.minEastM = -kOriginShiftM + tile.x * span;
    b.maxEastM = b.minEastM + span;
    // Rows count down from the north edge, so north is subtracted. Tile 1/1/0 reaches from 0 to
    // 20037508.34 m both east and north.
    b.maxNorthM = kOriginShiftM - tile.y * span;
    b.minNorthM = b.maxNorthM - span;
    return b;
}

MapCamera::MapCamera(GeoPoint center, double zoom, double widthPx, double heightPx)
    : center_(center), zoom_(clampZoom(zoom)), widthPx_(widthPx), heightPx_(heightPx) {
    update();
}

void MapCamera::update() {
    scale_ = std::exp2(zoom_);
    centerWorld_ = geoToWorldPx(center_, zoom_);
}

void MapCamera::moveTo(GeoPoint center, double zoom) {
    center_ = center;
    zoom_ = clampZoom(zoom);
    update();
}

// No update() is needed here, as the cached values depend on centre and zoom but not on the
// viewport.
void MapCamera::resize(double widthPx, double heightPx) {
    widthPx_ = widthPx;
    heightPx_ = heightPx;
}

void MapCamera::zoomAround(const ScreenPoint& anchor, double newZoom) {
    // Clamped before use, so that at a zoom limit the centre is computed for the zoom that is
    // really kept.
    newZoom = clampZoom(newZoom);
    // Must run before zoom_ changes, because screenToGeo reads the old zoom and the old cached
    // centre.
    const GeoPoint fixed = screenToGeo(anchor);
    const ScreenPoint fixedWorld = geoToWorldPx(fixed, newZoom);
    const ScreenPoint centreWorld{fixedWorld.x - (anchor.x - widthPx_ / 2.0), fixedWorld.y - (anchor.y - heightPx_ / 2.0)};
    zoom_ = newZoom;
    center_ = worldPxToGeo(centreWorld, newZoom);
    update();
}

void MapCamera::panByPx(double dx, double dy) {
    const double world = kTileSizePx * scale_;
    ScreenPoint c{centerWorld_.x - dx, std::clamp(centerWorld_.y - dy, 0.0, world)};
    // fmod keeps the sign, hence the second round: at zoom 5 the world is 8192 px, and −10 becomes
    // −10, then 8182.
    c.x = std::fmod(std::fmod(c.x, world) + world, world);
    center_ = worldPxToGeo(c, zoom_);
    update();
}

ScreenPoint MapCamera::geoToScreen(const GeoPoint& point) const {
    const ScreenPoint w = geoToWorldPx(point, zoom_);
    return {w.x - centerWorld_.x + widthPx_ / 2.0, w.y - centerWorld_.y + heightPx_ / 2.0};
}

GeoPoint MapCamera::screenToGeo(const ScreenPoint& screen) const {
    return worldPxToGeo({screen.x - widthPx_ / 2.0 + centerWorld_.x, screen.y - heightPx_ / 2.0 + centerWorld_.y},
                        zoom_);
}

std::vector<TileId> MapCamera::visibleTiles(int z) const {
    std::vector<TileId> tiles;
    const double factor = std::exp2(z - zoom_);  // world px at z per world px at zoom_
    // Size of a z tile in pixels of the current zoom: with zoom_ 6.5 and z 6 the factor is 0.707
    // and a tile covers about 362 px.
    const double tileAtZoom = kTileSizePx / factor;
    const double left = centerWorld_.x - widthPx_ / 2.0;
    const double top = centerWorld_.y - heightPx_ / 2.0;
    // Columns stay unwrapped: a view across the date line yields x = −1 or x ≥ 2^z, which tells
    // the tile's place on screen but must be taken modulo 2^z to name a real tile.
    const int x0 = static_cast<int>(std::floor(left / tileAtZoom));
    // With left 0, width 512 and 256 px tiles the last column is 1; without the 1e-9 it would be
    // 2, which only touches the edge.
    const int x1 = static_cast<int>(std::floor((left + widthPx_ - 1e-9) / tileAtZoom));
    const int y0 = std::max(0, static_cast<int>(std::floor(top / tileAtZoom)));
    // The shift needs z from 0 to 30.
    const int count = 1 << z;
    const int y1 = std::min(count - 1, static_cast<int>(std::floor((top + heightPx_ - 1e-9) / tileAtZoom)));
    const double cx = centerWorld_.x / tileAtZoom;
    const double cy = centerWorld_.y / tileAtZoom;
    std::vector<std::pair<double, TileId>> ranked;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            ranked.push_back({dx * dx + dy * dy, TileId{z, x, y}});
        }
    }
    // Squared distances are enough for the order, and tiles equally far away keep their row-by-row
    // order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, t] : ranked) tiles.push_back(t);
    return tiles;
}

MapCamera fitCamera(const MapCamera& camera, const std::vector<GeoPoint>& points, double marginPx, double maxZoom) {
    if (points.empty()) return camera;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const GeoPoint& p : points) {
        const ScreenPoint w = geoToWorldPx(p, 0.0);
        minX = std::min(minX, w.x);
        maxX = std::max(maxX, w.x);
        minY = std::min(minY, w.y);
        maxY = std::max(maxY, w.y);
    }
    // At least 1 px, so margins wider than the view cannot make the logarithm's argument zero or
    // negative.
    const double usableW = std::max(1.0, camera.widthPx() - 2.0 * marginPx);
    const double usableH = std::max(1.0, camera.heightPx() - 2.0 * marginPx);
    double zoom = std::min(maxZoom, kMapMaxZoom);
    const double spanX = maxX - minX;
    const double spanY = maxY - minY;
    // Spans are measured at zoom 0 and double with each level: 1024 usable px over a span of 4 px
    // gives zoom 8. A zero span, as with a single point, sets no limit and would divide by zero.
    if (spanX > 0.0) zoom = std::min(zoom, std::log2(usableW / spanX));
    if (spanY > 0.0) zoom = std::min(zoom, std::log2(usableH / spanY));
    // The middle is taken in pixels because Mercator stretches latitudes; their plain mean would
    // sit off centre on screen.
    const GeoPoint centre = worldPxToGeo({(minX + maxX) / 2.0, (minY + maxY) / 2.0}, 0.0);
    MapCamera fitted = camera;
    fitted.moveTo(centre, zoom);
    return fitted;
}

}  // namespace vantero
