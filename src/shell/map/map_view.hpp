#pragma once
// Our own north-up map widget (EPSG:3857, zoom 5 to 22): a tile layer, then
// polygons, polylines, overlay painters and markers, over a plain
// background. It knows nothing of the planner; the screen that owns it sets
// its layers and listens to its callbacks. The wheel zooms only while the
// map has the focus (a click gives it) or with Strg; else it scrolls the page.
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geodata/map_sources.hpp"
#include "geodata/web_mercator.hpp"

class QPainter;

namespace vantero {

class TileProvider;

struct MapPolygon {
    std::vector<GeoPoint> points;
    QColor fill = Qt::transparent;  // its alpha is the fill opacity
    QColor outline = Qt::transparent;
    double outlineWidth = 0.0;
};

struct MapPolyline {
    std::vector<GeoPoint> points;
    QColor color;
    double width = 1.0;
};

struct MapMarker {
    GeoPoint position;
    QSizeF size{24, 24};
    // Paints into a rectangle of size centred on the position.
    std::function<void(QPainter&, const QRectF&)> paint;
    std::function<void()> onTap;
    // While dragged, and once more when released; a marker without onDrag
    // lets the map pan beneath it.
    std::function<void(const GeoPoint&)> onDrag;
    std::function<void(const GeoPoint&)> onDragEnd;
};

// A layer drawn over the map with the current camera; ignores input.
class MapOverlay {
public:
    virtual ~MapOverlay() = default;
    virtual void paint(QPainter& painter, const MapCamera& camera, const QSizeF& canvas) = 0;
};

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    const MapCamera& camera() const {
        syncSize();
        return camera_;
    }
    void moveTo(const GeoPoint& center, double zoom);
    // Shows every position with marginPx around them, at most at maxZoom.
    void fitTo(const std::vector<GeoPoint>& points, double marginPx, double maxZoom);
    ScreenPoint toScreen(const GeoPoint& point) const { return camera().geoToScreen(point); }
    GeoPoint toGeo(const ScreenPoint& point) const { return camera().screenToGeo(point); }

    // A fresh tile layer; a source of kind None (or no provider) draws none.
    void setTileLayer(std::shared_ptr<TileProvider> provider, TileSource source);
    void setPolygons(std::vector<MapPolygon> polygons);
    void setPolylines(std::vector<MapPolyline> polylines);
    void setOverlays(std::vector<std::shared_ptr<MapOverlay>> overlays);
    void setMarkers(std::vector<MapMarker> markers);

    void setOnTap(std::function<void(const GeoPoint&)> onTap) { onTap_ = std::move(onTap); }
    void setOnCameraChanged(std::function<void(const MapCamera&)> f) { onCameraChanged_ = std::move(f); }
    // Once, when the widget first has a size.
    void setOnFirstLayout(std::function<void()> f) { onFirstLayout_ = std::move(f); }
    // Once per failed tile: the tile and the error sentence.
    void setOnTileFailure(std::function<void(const TileId&, const std::string&)> f) { onTileFailure_ = std::move(f); }

    bool laidOut() const { return laidOut_; }
    // Whether the last paint drew a tile picture (a cached tile or a
    // coarser one standing in), and a call after each change of it.
    bool showsPicture() const { return showsPicture_; }
    void setOnPictureChanged(std::function<void()> f) { onPictureChanged_ = std::move(f); }
    static QColor backgroundColor() { return QColor(0xEA, 0xF0, 0xF4); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Shape {
        std::vector<ScreenPoint> world;  // world pixels at zoom 0
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    void paintTiles(QPainter& painter);
    void paintPolygons(QPainter& painter);
    void paintPolylines(QPainter& painter);
    void paintMarkers(QPainter& painter);
    void cameraChanged();
    int markerAt(const QPointF& pos) const;
    void onTileDone(const std::string& sourceKey, const TileId& tile, bool ok, const std::string& error);
    void startFling();
    void flingStep();

    // A hidden widget gets its resize event only when shown; the camera
    // follows the size at once.
    void syncSize() const;
    mutable MapCamera camera_;
    std::shared_ptr<TileProvider> provider_;
    int subscriber_ = 0;
    TileSource source_;
    std::vector<MapPolygon> polygons_;
    std::vector<Shape> polygonShapes_;
    std::vector<MapPolyline> polylines_;
    std::vector<std::shared_ptr<MapOverlay>> overlays_;
    std::vector<MapMarker> markers_;

    std::function<void(const GeoPoint&)> onTap_;
    std::function<void(const MapCamera&)> onCameraChanged_;
    std::function<void()> onFirstLayout_;
    std::function<void(const TileId&, const std::string&)> onTileFailure_;
    std::function<void()> onPictureChanged_;
    bool laidOut_ = false;
    bool showsPicture_ = false;
    void notePicture(bool shown);

    // Pointer state.
    enum class Drag { None, Pan, Marker, Zoom };
    Drag drag_ = Drag::None;
    QPointF pressPos_;
    QPointF lastPos_;
    bool moved_ = false;
    int dragMarker_ = -1;
    QElapsedTimer lastRelease_;
    QPointF lastReleasePos_;
    double zoomAtPress_ = 0;
    QPointF velocity_;  // px per ms
    QElapsedTimer moveClock_;
    QTimer fling_;
    // Pinch.
    bool pinching_ = false;
    double pinchStartDistance_ = 0;
    double pinchStartZoom_ = 0;
    QPointF pinchLastCentre_;
};

}  // namespace vantero
