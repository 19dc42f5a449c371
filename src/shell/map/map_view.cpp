/*
 * Draws a map from tiles, polygons, overlays, lines and markers, and turns mouse, wheel and touch
 * input into camera moves, taps and marker drags. camera_ is the shared state: input handlers
 * change it and call cameraChanged, which schedules a repaint and tells the listener. Painting
 * also drives the loading of tiles: paintTiles requests what it lacks, and the provider's answer
 * comes back through onTileDone and causes the next paint. A mouse gesture runs from press through
 * moves to release, with drag_ fixed at the press and moved_ telling a drag from a tap.
 */
#include "shell/map/map_view.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>

#include "shell/input_guard.hpp"
#include "shell/map/tile_provider.hpp"

namespace vantero {

namespace {

// Movement below this distance counts as a tap; it also sets how close a second tap must be to the
// first.
constexpr double kTapSlopPx = 5.0;
// Pixels of vertical drag per zoom level in double-tap-and-drag zoom.
constexpr double kDragZoomPxPerLevel = 120.0;
// Two notches make one zoom level, which doubles the scale.
constexpr double kWheelZoomPerNotch = 0.5;
constexpr int kFlingStepMs = 16;
// Applied once per step of kFlingStepMs. A fling let go at 1 px/ms falls below the stop speed at
// the 47th step, after about 0.75 s and some 180 px.
constexpr double kFlingDecay = 0.92;
constexpr double kFlingStopPxPerMs = 0.02;
// Parent levels tried for a stand-in while a tile loads.
constexpr int kFallbackLevels = 3;

// Brings a column beyond the edge of the world back into 0 to 2^z - 1. With z = 2 there are 4
// columns, so x = -1 gives 3 and x = 5 gives 1. The second remainder is needed because % keeps the
// sign in C++.
int wrapColumn(int x, int z) {
    const int n = 1 << z;
    return ((x % n) + n) % n;
}

// For a convex quadrilateral: outer = the outline's outer edge (edges
// pushed out by r, three arc points of radius r at every corner), inner =
// the outline's inner edge (edges pulled in by r). False for any other
// shape, or a quad too small to keep an inside.
bool outlineAsConvexFills(const QPolygonF& quad, double r, QPolygonF& outer, QPolygonF& inner) {
    if (quad.size() != 4) return false;
    double cross0 = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = quad[i], b = quad[(i + 1) % 4], c = quad[(i + 2) % 4];
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        // Every corner must turn the same way as the first. A zero means three corners in a line
        // or a repeated point, for which no corner arc can be built.
        if (cross == 0 || (i > 0 && (cross > 0) != (cross0 > 0))) return false;
        if (i == 0) cross0 = cross;
    }
    // Outward unit normal of edge i (from corner i to i + 1).
    QPointF normal[4];
    for (int i = 0; i < 4; ++i) {
        const QPointF d = quad[(i + 1) % 4] - quad[i];
        const double len = std::hypot(d.x(), d.y());
        // The outline is 2r wide, so an edge must be at least twice that long for the pulled-in
        // edges to leave an inside.
        if (len < 4 * r) return false;
        // The sign of the turn tells which side is outside. For the square (0,0), (10,0), (10,10),
        // (0,10) cross0 is 100 and the first edge gets the normal (0,-1), pointing away from the
        // square.
        normal[i] = cross0 > 0 ? QPointF(d.y() / len, -d.x() / len) : QPointF(-d.y() / len, d.x() / len);
    }
    outer.resize(12);
    inner.resize(4);
    for (int i = 0; i < 4; ++i) {
        const QPointF nIn = normal[(i + 3) % 4];  // edge ending at corner i
        const QPointF nOut = normal[i];
        QPointF mid = nIn + nOut;
        const double midLen = std::hypot(mid.x(), mid.y());
        mid /= midLen;
        // Three points stand for the round corner: the ends of the two pushed-out edges and the
        // middle of the arc. For the corner (0,0) of that square and r = 1 they are (-1,0), about
        // (-0.71,-0.71) and (0,-1).
        outer[3 * i] = quad[i] + nIn * r;
        outer[3 * i + 1] = quad[i] + mid * r;
        outer[3 * i + 2] = quad[i] + nOut * r;
        // The mitre point of the two inner edges.
        const double cosHalf = midLen / 2;
        // The distance along the bisector grows as the corner gets sharper, so that both inner
        // edges stay r away from the outline's middle. At the square's corner cosHalf is about
        // 0.71, the step is about 1.41 and the inner corner lies at (1,1).
        inner[i] = quad[i] - mid * (r / cosHalf);
    }
    return true;
}

}  // namespace

MapView::MapView(QWidget* parent) : QWidget(parent), camera_({51.2, 9.5}, 6, 0, 0) {
    // Promises Qt that each paint covers the whole widget, which is why paintEvent begins with a
    // full fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Move events therefore arrive while a button is held, not on hovering.
    setMouseTracking(false);
    // A click gives the map the focus, and with it the wheel (see wheelEvent).
    setFocusPolicy(Qt::ClickFocus);
    fling_.setInterval(kFlingStepMs);
    connect(&fling_, &QTimer::timeout, this, [this] { flingStep(); });
}

MapView::~MapView() {
    // The provider is shared and may outlive the map.
    if (provider_) provider_->unsubscribe(subscriber_);
}

// The widget's size can be ahead of the camera's until the resize event arrives; camera work that
// depends on the view's size calls this first.
void MapView::syncSize() const {
    if (camera_.widthPx() != width() || camera_.heightPx() != height()) camera_.resize(width(), height());
}

void MapView::moveTo(const GeoPoint& center, double zoom) {
    syncSize();
    camera_.moveTo(center, zoom);
    cameraChanged();
}

void MapView::fitTo(const std::vector<GeoPoint>& points, double marginPx, double maxZoom) {
    // Without points there is nothing to fit, and the camera and its listener are left alone.
    if (points.empty()) return;
    syncSize();
    camera_ = fitCamera(camera_, points, marginPx, maxZoom);
    cameraChanged();
}

void MapView::setTileLayer(std::shared_ptr<TileProvider> provider, TileSource source) {
    // Must come before provider_ is replaced, since the subscriber number belongs to the old
    // provider.
    if (provider_) provider_->unsubscribe(subscriber_);
    provider_ = std::move(provider);
    source_ = std::move(source);
    subscriber_ = 0;
    // The new layer counts as showing nothing until a paint has drawn one of its tiles.
    notePicture(false);
    if (provider_) {
        QPointer<MapView> self(this);
        subscriber_ = provider_->subscribe(
            [self](const std::string& key, const TileId& tile, bool ok, const std::string& error) {
                // The guarded pointer turns a late answer into a no-op once the map is gone.
                if (self) self->onTileDone(key, tile, ok, error);
            });
    }
    update();
}

void MapView::setPolygons(std::vector<MapPolygon> polygons) {
    polygons_ = std::move(polygons);
    polygonShapes_.clear();
    polygonShapes_.reserve(polygons_.size());
    for (const MapPolygon& p : polygons_) {
        Shape shape;
        // Starts as an inverted box, so the first point sets all four bounds.
        shape.minX = shape.minY = 1e300;
        shape.maxX = shape.maxY = -1e300;
        shape.world.reserve(p.points.size());
        for (const GeoPoint& g : p.points) {
            // Projected once, at zoom 0. Painting then needs just a factor and an offset per
            // point: at zoom 3 the factor is 8, so x = 100 becomes 800 plus the offset.
            const ScreenPoint w = geoToWorldPx(g, 0.0);
            shape.world.push_back(w);
            shape.minX = std::min(shape.minX, w.x);
            shape.maxX = std::max(shape.maxX, w.x);
            shape.minY = std::min(shape.minY, w.y);
            shape.maxY = std::max(shape.maxY, w.y);
        }
        polygonShapes_.push_back(std::move(shape));
    }
    update();
}

void MapView::setPolylines(std::vector<MapPolyline> polylines) {
    polylines_ = std::move(polylines);
    update();
}

void MapView::setOverlays(std::vector<std::shared_ptr<MapOverlay>> overlays) {
    overlays_ = std::move(overlays);
    update();
}

void MapView::setMarkers(std::vector<MapMarker> markers) {
    markers_ = std::move(markers);
    // A running marker drag is held by index. If the new list is too short the drag ends;
    // otherwise it goes on with whatever marker now has that index, so a refresh during a drag
    // should keep the order.
    if (dragMarker_ >= static_cast<int>(markers_.size())) {
        dragMarker_ = -1;
        drag_ = Drag::None;
    }
    update();
}

// The common end of every camera change, by input, by program or by resizing. A listener is
// therefore also called for moves it asked for itself through moveTo or fitTo.
void MapView::cameraChanged() {
    update();
    if (onCameraChanged_) onCameraChanged_(camera_);
}

void MapView::onTileDone(const std::string& sourceKey, const TileId& tile, bool ok, const std::string& error) {
    // Drops answers for a source the map no longer shows, so an old layer's failure is not
    // reported for the new one.
    if (sourceKey != source_.key) return;
    if (ok) {
        update();
    } else if (onTileFailure_) {
        onTileFailure_(tile, error);
    }
}

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    camera_.resize(width(), height());
    // Waits for the first real size, since fitting points into an empty view has no meaning;
    // laidOut_ makes it happen once.
    if (!laidOut_ && width() > 0 && height() > 0) {
        laidOut_ = true;
        // After the layout that gave the size has finished.
        QTimer::singleShot(0, this, [this] {
            if (onFirstLayout_) onFirstLayout_();
        });
    }
    cameraChanged();
}

void MapView::paintEvent(QPaintEvent*) {
    syncSize();
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    // Tiles come before antialiasing is switched on, because smoothed edges at fractional
    // positions can let the background show through as seams.
    paintTiles(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintPolygons(painter);
    for (const auto& overlay : overlays_) {
        // Gives each overlay its own painter state, so a pen or transform it sets does not reach
        // what is drawn next.
        painter.save();
        overlay->paint(painter, camera_, QSizeF(width(), height()));
        painter.restore();
    }
    paintPolylines(painter);
    paintMarkers(painter);
}

void MapView::notePicture(bool shown) {
    // Runs with every paint, so only a change is passed on.
    if (shown == showsPicture_) return;
    showsPicture_ = shown;
    // Told after the paint: a listener may change other widgets.
    QPointer<MapView> self(this);
    QMetaObject::invokeMethod(
        this, [self] {
            if (self && self->onPictureChanged_) self->onPictureChanged_();
        },
        Qt::QueuedConnection);
}

void MapView::paintTiles(QPainter& painter) {
    if (!provider_ || source_.kind == TileSourceKind::None) {
        notePicture(false);
        return;
    }
    bool drew = false;
    // Takes the nearest whole level the source offers and stretches it. Zoom 6.4 uses level 6 at a
    // scale of about 1.32, zoom 6.6 uses level 7 at about 0.76.
    const int tileZ = std::clamp(static_cast<int>(std::lround(camera_.zoom())), 0, source_.maxNativeZoom);
    const double scale = std::exp2(camera_.zoom() - tileZ);
    const double tilePx = kTileSizePx * scale;
    const ScreenPoint centre = geoToWorldPx(camera_.center(), camera_.zoom());
    // Adding this to a world pixel gives a widget pixel, with the camera's centre in the middle of
    // the widget.
    const double offsetX = width() / 2.0 - centre.x;
    const double offsetY = height() / 2.0 - centre.y;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);

    std::set<std::string> wanted;
    for (const TileId& shown : camera_.visibleTiles(tileZ)) {
        // The wrapped column says which image to load, the unwrapped one in target says where it
        // goes, so the world repeats across its left and right edge.
        const TileId tile{shown.z, wrapColumn(shown.x, shown.z), shown.y};
        const QRectF target(shown.x * tilePx + offsetX, shown.y * tilePx + offsetY, tilePx, tilePx);
        if (const QImage* image = provider_->cached(source_.key, tile)) {
            painter.drawImage(target, *image);
            drew = true;
            continue;
        }
        wanted.insert(TileProvider::tileKey(source_.key, tile));
        provider_->request(subscriber_, source_, tile);
        // A coarser tile from memory stands in until this one arrives.
        for (int up = 1; up <= kFallbackLevels && tile.z - up >= 0; ++up) {
            const TileId parent{tile.z - up, tile.x >> up, tile.y >> up};
            const QImage* image = provider_->cached(source_.key, parent);
            if (!image) continue;
            const int part = kTileSizePx >> up;
            const QRectF from((tile.x - (parent.x << up)) * part, (tile.y - (parent.y << up)) * part, part, part);
            // Cuts out the part of the coarser tile that this tile covers. For column 5 one level
            // up, the parent is column 2 and the part starts at 5 - 4 = 1 half tile, its right
            // half.
            painter.drawImage(target, *image, from);
            drew = true;
            break;
        }
    }
    notePicture(drew);
    // Tiles that left the view are not worth their request any more.
    provider_->keepOnly(subscriber_, wanted);
}

void MapView::paintPolygons(QPainter& painter) {
    const double scale = std::exp2(camera_.zoom());
    const ScreenPoint centre = geoToWorldPx(camera_.center(), camera_.zoom());
    const double offsetX = width() / 2.0 - centre.x;
    const double offsetY = height() / 2.0 - centre.y;
    const double w = width(), h = height();

    // Runs of opaque quads (module quadrilaterals) are drawn in two passes,
    // outlines then insides, so the brush changes only with the colour.
    struct Quad {
        QPointF inner[4];
        QColor fill;
    };
    // Kept between paints so its memory is reused; it has to start empty each time.
    thread_local std::vector<Quad> insides;
    insides.clear();
    QColor brushColour;
    auto setBrushColour = [&](const QColor& colour) {
        if (colour == brushColour && painter.pen().style() == Qt::NoPen) return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        brushColour = colour;
    };
    // Draws the collected insides in the order they were added, over their outlines.
    auto flushInsides = [&] {
        if (insides.empty()) return;
        for (const Quad& q : insides) {
            setBrushColour(q.fill);
            painter.drawConvexPolygon(q.inner, 4);
        }
        insides.clear();
    };
    QPolygonF polygon;
    QPolygonF outer;
    QPolygonF inner;
    for (std::size_t i = 0; i < polygons_.size(); ++i) {
        const MapPolygon& p = polygons_[i];
        const Shape& s = polygonShapes_[i];
        // Fewer than two points give nothing to draw, and an empty shape still has its inverted
        // box.
        if (s.world.size() < 2) continue;
        // The stroke reaches half its width beyond the shape, so a full width is a sufficient
        // margin before a polygon is skipped as out of view.
        const double pad = p.outlineWidth;
        if (s.maxX * scale + offsetX < -pad || s.minX * scale + offsetX > w + pad ||
            s.maxY * scale + offsetY < -pad || s.minY * scale + offsetY > h + pad) {
            continue;
        }
        polygon.resize(static_cast<int>(s.world.size()));
        for (std::size_t k = 0; k < s.world.size(); ++k) {
            polygon[static_cast<int>(k)] = QPointF(s.world[k].x * scale + offsetX, s.world[k].y * scale + offsetY);
        }
        const bool stroked = p.outlineWidth > 0 && p.outline.alpha() > 0;
        // An opaque quad drawn as two convex fills (the outline's outer edge
        // with its round corners, then the inside) looks the same as fill plus
        // round-joined stroke and takes a fraction of the stroker's time.
        if (stroked && p.fill.alpha() == 255 && p.outline.alpha() == 255 &&
            outlineAsConvexFills(polygon, p.outlineWidth / 2, outer, inner)) {
            setBrushColour(p.outline);
            painter.drawConvexPolygon(outer);
            // The inside waits until the run of quads ends; the outline's fill already lies under
            // it.
            insides.push_back(Quad{{inner[0], inner[1], inner[2], inner[3]}, p.fill});
            continue;
        }
        // The quads before this polygon must be finished first, or their insides would be painted
        // over it.
        flushInsides();
        // Pen and brush are set directly below, so the remembered colour no longer holds and the
        // next quad has to set its own.
        brushColour = QColor();
        if (stroked) {
            QPen pen(p.outline, p.outlineWidth);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(p.fill.alpha() > 0 ? QBrush(p.fill) : Qt::NoBrush);
        painter.drawPolygon(polygon);
    }
    // A run that lasts to the end of the list still has its insides waiting.
    flushInsides();
}

void MapView::paintPolylines(QPainter& painter) {
    for (const MapPolyline& line : polylines_) {
        // A line needs two points; a single one is not drawn as a dot.
        if (line.points.size() < 2) continue;
        QPolygonF points;
        for (const GeoPoint& g : line.points) {
            const ScreenPoint s = camera_.geoToScreen(g);
            points << QPointF(s.x, s.y);
        }
        QPen pen(line.color, line.width);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
    }
}

void MapView::paintMarkers(QPainter& painter) {
    for (const MapMarker& marker : markers_) {
        // A marker without a paint function is invisible, yet markerAt can still find it by its
        // box.
        if (!marker.paint) continue;
        const ScreenPoint s = camera_.geoToScreen(marker.position);
        const QRectF box(s.x - marker.size.width() / 2, s.y - marker.size.height() / 2, marker.size.width(),
                         marker.size.height());
        if (!box.intersects(QRectF(rect()))) continue;
        painter.save();
        marker.paint(painter, box);
        painter.restore();
    }
}

int MapView::markerAt(const QPointF& pos) const {
    // Of the markers under the pointer the one centred nearest wins, so that
    // of two overlapping handles the one pointed at is taken; on a tie the
    // topmost (they are painted in list order).
    int found = -1;
    double nearest = 0.0;
    for (int i = static_cast<int>(markers_.size()) - 1; i >= 0; --i) {
        const MapMarker& m = markers_[static_cast<std::size_t>(i)];
        // Markers that react to nothing let the press through to a marker below or to the map.
        if (!m.onTap && !m.onDrag) continue;
        const ScreenPoint s = camera_.geoToScreen(m.position);
        const QRectF box(s.x - m.size.width() / 2, s.y - m.size.height() / 2, m.size.width(), m.size.height());
        if (!box.contains(pos)) continue;
        const double distance = QLineF(QPointF(s.x, s.y), pos).length();
        if (found < 0 || distance < nearest) {
            found = i;
            nearest = distance;
        }
    }
    return found;
}

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    syncSize();
    // Touching the map stops a fling that is still running.
    fling_.stop();
    pressPos_ = lastPos_ = event->position();
    moved_ = false;
    velocity_ = {};
    moveClock_.start();
    dragMarker_ = markerAt(pressPos_);
    // The second press must come within the system's double-click time and less than 15 px from
    // the last tap.
    const bool secondTap = lastRelease_.isValid() && lastRelease_.elapsed() < QApplication::doubleClickInterval() &&
                           QLineF(lastReleasePos_, pressPos_).length() < 3 * kTapSlopPx;
    // A draggable marker wins over the drag zoom. A marker that can only be tapped does not, so
    // the map can be panned from on top of it.
    if (dragMarker_ >= 0 && markers_[static_cast<std::size_t>(dragMarker_)].onDrag) {
        drag_ = Drag::Marker;
    } else if (secondTap) {
        drag_ = Drag::Zoom;
        zoomAtPress_ = camera_.zoom();
    } else {
        drag_ = Drag::Pan;
    }
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double tap does not zoom; the second press may start a drag zoom.
    mousePressEvent(event);
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) return;
    const QPointF pos = event->position();
    // lastPos_ stays at the press until the slop is passed, so the first pan step makes up the
    // distance held back.
    if (!moved_ && QLineF(pressPos_, pos).length() < kTapSlopPx) return;
    moved_ = true;
    switch (drag_) {
        case Drag::Pan: {
            const QPointF delta = pos - lastPos_;
            // At least 1 ms, since two moves within the same millisecond would otherwise divide by
            // zero.
            const double ms = std::max<qint64>(1, moveClock_.restart());
            // Smoothed speed in px per ms: a steady 1 px/ms gives 0.4 after the first move and
            // 0.64 after the second, so one jerky move does not decide the fling.
            velocity_ = 0.6 * velocity_ + 0.4 * (delta / ms);
            camera_.panByPx(delta.x(), delta.y());
            cameraChanged();
            break;
        }
        case Drag::Marker: {
            const MapMarker& m = markers_[static_cast<std::size_t>(dragMarker_)];
            if (m.onDrag) m.onDrag(camera_.screenToGeo({pos.x(), pos.y()}));
            break;
        }
        case Drag::Zoom:
            // Measured from the press rather than from the last move, so no error adds up.
            // Dragging up 60 px zooms in by half a level around the pressed point.
            camera_.zoomAround({pressPos_.x(), pressPos_.y()},
                               zoomAtPress_ + (pressPos_.y() - pos.y()) / kDragZoomPxPerLevel);
            cameraChanged();
            break;
        case Drag::None:
            break;
    }
    lastPos_ = pos;
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
    const Drag was = drag_;
    drag_ = Drag::None;
    const QPointF pos = event->position();
    if (!moved_) {
        // Just taps are recorded, as the possible first half of a double-tap-and-drag.
        lastRelease_.start();
        lastReleasePos_ = pos;
        const int hit = markerAt(pos);
        if (hit >= 0 && markers_[static_cast<std::size_t>(hit)].onTap) {
            // Copied before the call, because the callback may replace the markers and with them
            // the function that is running.
            const auto onTap = markers_[static_cast<std::size_t>(hit)].onTap;
            onTap();
        } else if (onTap_) {
            onTap_(camera_.screenToGeo({pos.x(), pos.y()}));
        }
        return;
    }
    // A drag is not a first tap, so a press soon after it starts a pan and not a zoom.
    lastRelease_.invalidate();
    if (was == Drag::Marker && dragMarker_ >= 0 && dragMarker_ < static_cast<int>(markers_.size())) {
        const auto onDragEnd = markers_[static_cast<std::size_t>(dragMarker_)].onDragEnd;
        if (onDragEnd) onDragEnd(camera_.screenToGeo({pos.x(), pos.y()}));
    } else if (was == Drag::Pan && moveClock_.elapsed() < 80 && QLineF({}, velocity_).length() > 0.3) {
        startFling();
    }
    dragMarker_ = -1;
}

void MapView::startFling() { fling_.start(); }

void MapView::flingStep() {
    // Slows down before moving, so the first step already runs at 0.92 of the release speed.
    velocity_ *= kFlingDecay;
    if (QLineF({}, velocity_).length() < kFlingStopPxPerMs) {
        fling_.stop();
        return;
    }
    camera_.panByPx(velocity_.x() * kFlingStepMs, velocity_.y() * kFlingStepMs);
    cameraChanged();
}

void MapView::wheelEvent(QWheelEvent* event) {
    // A map passed on the way down a page lets the wheel scroll the page;
    // it zooms once clicked, or with Strg.
    if (!hasFocus() && !event->modifiers().testFlag(Qt::ControlModifier)) {
        scrollPageAround(this, *event);
        event->accept();
        return;
    }
    // A usual wheel reports 120 per notch; finer devices send smaller values and get fractions of
    // a notch.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    syncSize();
    // A fling still running would push the map away from the point being zoomed.
    fling_.stop();
    const QPointF at = event->position();
    camera_.zoomAround({at.x(), at.y()}, camera_.zoom() + notches * kWheelZoomPerNotch);
    cameraChanged();
    event->accept();
}

bool MapView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto* touch = static_cast<QTouchEvent*>(event);
            const auto& points = touch->points();
            if (points.size() < 2 || event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel) {
                pinching_ = false;
                // One finger: Qt turns it into mouse events.
                return QWidget::event(event);
            }
            const QPointF a = points[0].position();
            const QPointF b = points[1].position();
            const QPointF centre = (a + b) / 2;
            // The lower limit keeps the ratio below from dividing by zero or taking the logarithm
            // of zero when both fingers meet.
            const double distance = std::max(1.0, QLineF(a, b).length());
            if (!pinching_) {
                pinching_ = true;
                // The first finger may have begun a pan or marker drag through its mouse events;
                // the pinch takes over from it.
                drag_ = Drag::None;
                fling_.stop();
                pinchStartDistance_ = distance;
                pinchStartZoom_ = camera_.zoom();
                pinchLastCentre_ = centre;
            }
            const QPointF delta = centre - pinchLastCentre_;
            camera_.panByPx(delta.x(), delta.y());
            // Zoom follows the ratio of finger distances since the pinch began: from 100 to 200 px
            // apart adds one level, back to 100 px returns to the starting zoom. The pan before it
            // keeps the map under the moving centre of the fingers.
            camera_.zoomAround({centre.x(), centre.y()}, pinchStartZoom_ + std::log2(distance / pinchStartDistance_));
            pinchLastCentre_ = centre;
            cameraChanged();
            event->accept();
            return true;
        }
        default:
            return QWidget::event(event);
    }
}

}  // namespace vantero
