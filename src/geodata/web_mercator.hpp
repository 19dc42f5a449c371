#pragma once
// Spherical Mercator (EPSG:3857) tile math and the north-up camera of the map
// view. World pixels: 256 · 2^zoom across the whole world, x to the east
// from longitude −180°, y to the south from latitude +85.05°. Metres: the
// EPSG:3857 easting and northing of a point.
#include <cstdint>
#include <vector>

namespace vantero {

inline constexpr int kTileSizePx = 256;
inline constexpr double kMapMinZoom = 5.0;
inline constexpr double kMapMaxZoom = 22.0;

struct GeoPoint {
    double latDeg = 0.0;
    double lonDeg = 0.0;
};

struct ScreenPoint {
    double x = 0.0;
    double y = 0.0;
};

struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;  // row 0 at the top (XYZ scheme)
    bool operator==(const TileId&) const = default;
};

// Minimum east, minimum north, maximum east, maximum north in EPSG:3857 metres.
struct MercatorBounds {
    double minEastM = 0.0;
    double minNorthM = 0.0;
    double maxEastM = 0.0;
    double maxNorthM = 0.0;
};

// World pixel of a position at a zoom; latitudes beyond ±85.0511° are clamped.
ScreenPoint geoToWorldPx(const GeoPoint& point, double zoom);
GeoPoint worldPxToGeo(const ScreenPoint& world, double zoom);
// Bounds of a tile in EPSG:3857 metres.
MercatorBounds tileBoundsMeters(const TileId& tile);

// Centre, zoom and viewport size of a north-up map.
class MapCamera {
public:
    MapCamera() = default;
    MapCamera(GeoPoint center, double zoom, double widthPx, double heightPx);

    const GeoPoint& center() const { return center_; }
    double zoom() const { return zoom_; }
    double widthPx() const { return widthPx_; }
    double heightPx() const { return heightPx_; }

    // The zoom is kept within 5 to 22.
    void moveTo(GeoPoint center, double zoom);
    void resize(double widthPx, double heightPx);
    // Keeps the geographic point under the screen point while zooming.
    void zoomAround(const ScreenPoint& anchor, double newZoom);
    void panByPx(double dx, double dy);

    ScreenPoint geoToScreen(const GeoPoint& point) const;
    GeoPoint screenToGeo(const ScreenPoint& screen) const;

    // The tiles of integer zoom z that cover the view (columns wrap around the
    // world, rows outside it are left out), nearest to the centre first.
    std::vector<TileId> visibleTiles(int z) const;

private:
    GeoPoint center_{51.2, 9.5};
    double zoom_ = 6.0;
    double widthPx_ = 0.0;
    double heightPx_ = 0.0;
    // World pixel of the centre at zoom_.
    ScreenPoint centerWorld_{};
    double scale_ = 1.0;  // 2^zoom_
    void update();
};

// The camera that shows every position with marginPx around them, at most at
// maxZoom; an empty list leaves the camera as it is.
MapCamera fitCamera(const MapCamera& camera, const std::vector<GeoPoint>& points, double marginPx, double maxZoom);

}  // namespace vantero
