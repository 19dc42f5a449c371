/*
 * Shows the plan on a map and turns taps, drags and button clicks into planner edits. A full
 * refresh builds a scene from the shared PlannerScreenState and hands it to the MapView as tile
 * layer, outlines, module overlay and markers; during a corner drag only outlines and markers are
 * renewed. Input takes the opposite way: callbacks pass positions to planner functions that change
 * the state, and the map is then drawn from it again. Buttons and the notice are widgets of their
 * own above the map and have to be placed again whenever the size or the notice text changes.
 */
#include "planner/ui/planner_map_area.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <tuple>

#include "document/joined_parts.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/dormer_dialog.hpp"
#include "planner/ui/map_overlay_painter.hpp"
#include "shell/map/map_view.hpp"
#include "shell/map/tile_provider.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Margin and highest zoom handed to fitTo, so that a single small roof is not enlarged without
// bound.
constexpr double kFitMarginPx = 75.0;
constexpr double kFitMaxZoom = 22.0;
const QColor kInk(0x1D, 0x1D, 0x1F);
const QColor kAmber(0xFF, 0xB3, 0x40);

// Latitude comes first in both types. All positions cross between planner and map through these
// two helpers, which keeps the order in one place.
GeoPoint geo(LatLng p) { return {p.lat, p.lng}; }
LatLng latLng(const GeoPoint& p) { return {p.latDeg, p.lonDeg}; }

std::vector<GeoPoint> geoPoints(const std::vector<LatLng>& points) {
    std::vector<GeoPoint> out;
    out.reserve(points.size());
    for (const LatLng& p : points) out.push_back(geo(p));
    return out;
}

// An empty colour means that nothing is painted, whatever the opacity. Otherwise the opacity runs
// from 0 to 1, so 0.5 makes the colour half transparent.
QColor colour(const std::string& hex, double opacity) {
    if (hex.empty()) return Qt::transparent;
    QColor c(QString::fromStdString(hex));
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// Sized in pixels and not in points, because the texts have to fit boxes of fixed pixel size at
// any screen resolution.
QFont canvasFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("NotoSans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The circle is drawn one pixel inside the rectangle, since half of the 2 px pen lies outside its
// line. In a 28 px box the line runs at 26 px and the ink ends exactly at 28; without the inset
// the cached image would cut it off.
void drawHandle(QPainter& p, const QRectF& r, int number, bool selected) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.setBrush(selected ? kAmber : QColor(Qt::white));
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setFont(canvasFont(11, true));
    p.drawText(r, Qt::AlignCenter, QString::number(number));
}

// A drag repaints up to 200 handles every step; their text is drawn once
// per number, state and pixel ratio.
void paintHandle(QPainter& p, const QRectF& r, int number, bool selected) {
    // Shared by all map areas and used without a lock, so handles may be painted from one thread
    // only.
    static std::map<std::tuple<int, bool, int, int, int>, QImage> cache;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The ratio enters the key as whole hundredths, 1.25 as 125, so that tiny differences between
    // floating point values do not create new images.
    const auto key = std::make_tuple(number, selected, static_cast<int>(std::lround(ratio * 100)),
                                     static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
    auto found = cache.find(key);
    if (found == cache.end()) {
        // Sized in device pixels and rounded up, so no edge is lost: 28 px at ratio 1.25 give 35,
        // at 1.1 they give 31 instead of 30.8.
        QImage image(QSize(static_cast<int>(std::ceil(r.width() * ratio)), static_cast<int>(std::ceil(r.height() * ratio))),
                     QImage::Format_ARGB32_Premultiplied);
        // Has to be set before the painter opens; drawHandle then works in the same logical pixels
        // as on the screen.
        image.setDevicePixelRatio(ratio);
        // A new QImage starts with undefined pixels, which would show around the circle.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawHandle(painter, QRectF(QPointF(0, 0), r.size()), number, selected);
        painter.end();
        // Cleared before the new image goes in. Afterwards it would remove that image too and
        // leave found pointing to nothing.
        if (cache.size() > 2000) cache.clear();
        found = cache.emplace(key, std::move(image)).first;
    }
    p.drawImage(r.topLeft(), found->second);
}

// Arrow above, text below, at fixed offsets: the arrow box ends 28 px below the top and the text
// box reaches from 32 to 60. The marker height of 65 in applyMarkers has to leave room for both.
void paintRoofLabel(QPainter& p, const QRectF& r, const MapSceneRoofLabel& label) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF arrowBox(r.center().x() - 13, r.top() + 2, 26, 26);
    // The arrow is drawn around the origin after a shift and perhaps a turn. Without save and
    // restore the text box would be shifted and turned as well.
    p.save();
    p.translate(arrowBox.center());
    p.setPen(QPen(kAmber, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // East-west areas get a level arrow with two heads, and arrowDegrees is not used for them.
    if (label.eastWest) {
        p.drawLine(QPointF(-11, 0), QPointF(11, 0));
        p.drawPolyline(QPolygonF({QPointF(-6, -5), QPointF(-11, 0), QPointF(-6, 5)}));
        p.drawPolyline(QPolygonF({QPointF(6, -5), QPointF(11, 0), QPointF(6, 5)}));
    } else {
        // Unturned, the arrow points up. QPainter turns clockwise, so 90 points right and 180
        // down.
        p.rotate(label.arrowDegrees);
        p.drawLine(QPointF(0, 11), QPointF(0, -11));
        p.drawPolyline(QPolygonF({QPointF(-6, -5), QPointF(0, -11), QPointF(6, -5)}));
    }
    p.restore();
    const QRectF box(r.left() + 2, r.top() + 32, r.width() - 4, 28);
    QColor white(Qt::white);
    white.setAlphaF(0.94f);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawRoundedRect(box, 6, 6);
    p.setPen(kInk);
    p.setFont(canvasFont(12, true));
    p.drawText(box, Qt::AlignCenter, QString::fromStdString(label.text));
}

void paintMeasureMarker(QPainter& p, const QRectF& r, const QString& letter) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kAmber);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setFont(canvasFont(12, true));
    p.drawText(r, Qt::AlignCenter, letter);
}

}  // namespace

PlannerMapArea::PlannerMapArea(PlannerScreenState& state, std::shared_ptr<TileProvider> tiles, Json mapSources,
                               MapTileHosts hosts, QWidget* parent)
    : QWidget(parent), state_(state), tiles_(std::move(tiles)), mapSources_(std::move(mapSources)),
      hosts_(std::move(hosts)) {
    map_ = new MapView(this);
    // The start view is set before any callback is registered, so this move is not reported as one
    // made by the user.
    const MapCameraStart start = initialPlannerCamera(state_.planner, state_.controller().project());
    map_->moveTo(geo(start.centre), start.zoom);

    QPointer<PlannerMapArea> self(this);
    map_->setOnTap([this](const GeoPoint& p) {
        // While drawing, a tap is first compared with the first corner of the draft. The distance
        // is taken in screen pixels and not in degrees: a corner at (100, 100) and a tap at (103,
        // 104) are 5 apart, and tapClosesDrawing decides whether that is close enough.
        if (state_.drawing && state_.draft.is_array() && !state_.draft.empty()) {
            const Json& corner = state_.draft[0];
            const ScreenPoint first = map_->toScreen({corner[0].get<double>(), corner[1].get<double>()});
            const ScreenPoint at = map_->toScreen(p);
            if (tapClosesDrawing(state_, std::hypot(at.x - first.x, at.y - first.y))) {
                runPlannerEdit(state_, [this] { finishDrawing(state_, this); });
                // Without this return the closing tap would also go on to handlePlannerMapTap.
                return;
            }
        }
        runPlannerEdit(state_, [&] { handlePlannerMapTap(state_, p.latDeg, p.lonDeg); });
    });
    map_->setOnCameraChanged([this](const MapCamera& camera) { onPlannerCameraMoved(state_, latLng(camera.center())); });
    map_->setOnFirstLayout([this] {
        if (!state_.view().stillShown()) return;
        // Set before the redraw, so that the redraw already finds the map ready.
        state_.mapReady = true;
        state_.view().redraw();
        // Without roofs the start view stays as it is.
        if (roofBounds(state_.planner)) fitMapToRoofs();
    });
    // The two tile callbacks go through a guarded pointer and do nothing once this area is gone.
    map_->setOnTileFailure([self](const TileId&, const std::string&) {
        if (self) self->reportTileFailure();
    });
    map_->setOnPictureChanged([self] {
        if (self) self->showNotice();
    });

    controls_ = new QWidget(this);
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* north = new QLabel(QStringLiteral("↑\nN"), controls_);
    north->setAlignment(Qt::AlignCenter);
    north->setFixedSize(36, 40);
    north->setStyleSheet(QStringLiteral("background: white; border-radius: 6px; font-weight: bold;"));
    column->addWidget(north);
    column->addSpacing(8);
    auto button = [this, column](const QString& text, const QString& tip) {
        auto* b = new QToolButton(controls_);
        b->setText(text);
        b->setToolTip(tip);
        b->setFixedSize(36, 36);
        column->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("+"), QStringLiteral("Vergrößern")), &QToolButton::clicked, this,
            &PlannerMapArea::zoomMapIn);
    connect(button(QStringLiteral("−"), QStringLiteral("Verkleinern")), &QToolButton::clicked, this,
            &PlannerMapArea::zoomMapOut);
    // Kept as a member because refresh hides it when there are no roofs to show.
    fit_ = button(QStringLiteral("⤢"), QStringLiteral("Alle Flächen anzeigen"));
    connect(fit_, &QToolButton::clicked, this, &PlannerMapArea::fitMapToRoofs);

    notice_ = new QLabel(this);
    notice_->setWordWrap(true);
    notice_->setStyleSheet(
        QStringLiteral("background: rgba(255,255,255,230); color: #1D1D1F; padding: 4px 8px; border-radius: 6px;"));
    // Comes last, since it uses the map, the fit button, the controls and the notice, which must
    // all exist by then.
    refresh();
}

// Sets the layer only when the background has changed, so an ordinary refresh leaves the tiles
// alone. The flag lets the first call through whatever the key is. A source of kind None is set
// with a null provider.
void PlannerMapArea::applyTileLayer() {
    const std::string& key = state_.mapBackgroundKey;
    if (tileLayerSet_ && key == tileKey_) return;
    tileKey_ = key;
    tileLayerSet_ = true;
    TileSource source = tileSourceFor(key, mapSources_, hosts_);
    map_->setTileLayer(source.kind == TileSourceKind::None ? nullptr : tiles_, std::move(source));
}

// Replaces all polygons and lines at once. A measuring or draft line that is absent from the scene
// therefore disappears from the map without a step of its own.
void PlannerMapArea::applyShapes() {
    std::vector<MapPolygon> polygons;
    polygons.reserve(scene_.shapes.size());
    for (const MapSceneShape& shape : scene_.shapes)
        polygons.push_back({geoPoints(shape.points), colour(shape.style.fill, shape.style.fillOpacity),
                            colour(shape.style.outline, 1.0), shape.style.outlineWidth});
    map_->setPolygons(std::move(polygons));
    std::vector<MapPolyline> lines;
    if (scene_.measureLine) lines.push_back({geoPoints(scene_.measureLine->points), kAmber, scene_.measureLine->width});
    if (scene_.draftLine) lines.push_back({geoPoints(scene_.draftLine->points), kAmber, scene_.draftLine->width});
    map_->setPolylines(std::move(lines));
}

// Builds the complete marker list anew: corner handles, roof labels, measuring points. The
// callbacks receive copies of what they need, because scene_ is replaced during a drag while
// markers may still be in use.
void PlannerMapArea::applyMarkers() {
    std::vector<MapMarker> markers;
    markers.reserve(scene_.handles.size() + scene_.labels.size() + scene_.measureMarkers.size());
    QPointer<PlannerMapArea> self(this);
    for (const MapSceneHandle& handle : scene_.handles) {
        MapMarker marker;
        marker.position = geo(handle.position);
        marker.size = QSizeF(28, 28);
        // Corners count from 0 in the plan and from 1 on the screen: vertex 0 shows "1". The
        // callbacks below keep the index from 0.
        const int number = static_cast<int>(handle.vertex) + 1;
        const bool selected = handle.selected;
        marker.paint = [number, selected](QPainter& p, const QRectF& r) { paintHandle(p, r, number, selected); };
        const std::size_t k = handle.vertex;
        // A drawn point's handle takes no gesture: at the fitted zoom of a
        // site a narrow strip's next point lands on it and is added there.
        if (!handle.drawnPoint) {
            marker.onTap = [self, k] {
                if (self) tapVertexHandle(self->state_, k);
            };
            marker.onDrag = [self, k](const GeoPoint& p) {
                // The outlines are drawn again only if dragVertexHandle reports a change, so a
                // refused step costs no redraw.
                if (self && dragVertexHandle(self->state_, k, latLng(p))) self->refreshOutlines();
            };
            marker.onDragEnd = [self](const GeoPoint&) {
                if (self) endVertexDrag(self->state_);
            };
        }
        markers.push_back(std::move(marker));
    }
    for (const MapSceneRoofLabel& label : scene_.labels) {
        MapMarker marker;
        marker.position = geo(label.position);
        marker.size = QSizeF(106, 65);
        marker.paint = [label](QPainter& p, const QRectF& r) { paintRoofLabel(p, r, label); };
        markers.push_back(std::move(marker));
    }
    for (const MapSceneMarker& m : scene_.measureMarkers) {
        MapMarker marker;
        marker.position = geo(m.position);
        marker.size = QSizeF(28, 28);
        const QString letter = QString::fromStdString(m.letter);
        marker.paint = [letter](QPainter& p, const QRectF& r) { paintMeasureMarker(p, r, letter); };
        markers.push_back(std::move(marker));
    }
    map_->setMarkers(std::move(markers));
}

// Brings the whole map in line with the state. The scene has to be built before the apply steps,
// which read scene_ and not the state.
void PlannerMapArea::refresh() {
    // Undo and redo ask the camera to follow at its present zoom, an adopted
    // address at its own.
    if (state_.cameraCenterRequest) {
        map_->moveTo(geo(*state_.cameraCenterRequest), state_.cameraZoomRequest.value_or(map_->camera().zoom()));
        // A request is used once. Left in place, it would pull the camera back at every later
        // refresh.
        state_.cameraCenterRequest.reset();
        state_.cameraZoomRequest.reset();
    }
    scene_ = buildPlannerMapScene(state_);
    applyTileLayer();
    applyShapes();
    std::vector<ModuleLayoutItem> items;
    items.reserve(scene_.modules.size());
    for (const MapSceneModule& module : scene_.modules) {
        // An item has exactly four corners, which the loop below fills by index. A module with any
        // other number is left out.
        if (module.corners.size() != 4) continue;
        ModuleLayoutItem item;
        for (std::size_t i = 0; i < 4; ++i) item.corners[i] = geo(module.corners[i]);
        item.landscape = module.landscape;
        items.push_back(item);
    }
    // The new layer owns its items and takes the place of the previous one. refreshOutlines does
    // not touch it, so the modules stay where they are during a drag.
    map_->setOverlays({std::make_shared<ModuleLayoutLayer>(std::move(items))});
    applyMarkers();
    fit_->setVisible(roofBounds(state_.planner).has_value());
    // Kept in a member because showNotice also runs on its own when the picture changes.
    geodataNotice_ = describeGeodataNotice(state_.planner, state_.buildingCandidates);
    showNotice();
}

void PlannerMapArea::showNotice() {
    // A picture's credit stands under the picture only: an empty map (offline,
    // tiles not yet arrived) credits nobody.
    const bool tiles = tileSourceFor(state_.mapBackgroundKey, mapSources_, hosts_).kind != TileSourceKind::None;
    // With a tile source the text waits until a picture is visible; without one there is nothing
    // to wait for, and it is shown at once.
    const std::string source =
        !tiles || map_->showsPicture() ? describeMapSourceNotice(state_.mapBackgroundKey, mapSources_) : "";
    const std::string text = joinedParts({source, geodataNotice_});
    notice_->setText(QString::fromStdString(text));
    notice_->setVisible(!text.empty());
    // The text decides the height of the label, so its place above the lower edge has to be worked
    // out again.
    placeOverlays();
}

// The short form of refresh for each step of a drag: camera, tiles, module layer and notice stay
// untouched.
void PlannerMapArea::refreshOutlines() {
    scene_ = buildPlannerMapScene(state_);
    applyShapes();
    applyMarkers();
}

void PlannerMapArea::moveMapTo(LatLng centre, double zoom) { map_->moveTo(geo(centre), zoom); }

// Both zoom buttons keep the centre and leave the next level to steppedMapZoom, which gets +1 here
// and -1 below.
void PlannerMapArea::zoomMapIn() {
    const MapCamera& camera = map_->camera();
    map_->moveTo(camera.center(), steppedMapZoom(camera.zoom(), 1));
}

void PlannerMapArea::zoomMapOut() {
    const MapCamera& camera = map_->camera();
    map_->moveTo(camera.center(), steppedMapZoom(camera.zoom(), -1));
}

void PlannerMapArea::fitMapToRoofs() {
    const std::optional<LatLngBounds> bounds = roofBounds(state_.planner);
    // An empty plan has no bounds, and the view then stays where it is.
    if (!bounds) return;
    map_->fitTo({geo(bounds->southWest), geo(bounds->northEast)}, kFitMarginPx, kFitMaxZoom);
}

void PlannerMapArea::reportTileFailure() {
    // With many tiles failing, the notice already shown is not set again.
    if (state_.plannerMessage == kTileFailureNotice) return;
    // After the frame in which the tile failed.
    QPointer<PlannerMapArea> self(this);
    // Delay 0 means the next turn of the event loop. With this area as context Qt drops the call
    // if the area is destroyed before then.
    QTimer::singleShot(0, this, [self] {
        if (self) noteTileFailure(self->state_);
    });
}

void PlannerMapArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

// The map fills the area, the controls stand 12 px from the top and right, the notice 10 px from
// the left and bottom. At a width of 500 the 36 px wide controls begin at 452 and the notice is
// 480 wide. Both are raised so that the map does not cover them.
void PlannerMapArea::placeOverlays() {
    map_->setGeometry(rect());
    controls_->adjustSize();
    controls_->move(width() - controls_->width() - 12, 12);
    controls_->raise();
    // An area narrower than 20 px would otherwise give a negative width.
    const int noticeWidth = std::max(0, width() - 20);
    // The width has to be fixed before adjustSize, because the height of wrapped text depends on
    // it.
    notice_->setFixedWidth(noticeWidth);
    notice_->adjustSize();
    notice_->move(10, height() - notice_->height() - 10);
    notice_->raise();
}

// The parent widget owns the result; without a parent that falls to the caller.
PlannerMapArea* buildPlannerMap(PlannerScreenState& state, std::shared_ptr<TileProvider> tiles, Json mapSources,
                                MapTileHosts hosts, QWidget* parent) {
    return new PlannerMapArea(state, std::move(tiles), std::move(mapSources), std::move(hosts), parent);
}

}  // namespace vantero
