/*
 * Strokes the module layout over the map: the layer passes its items and the current camera to a
 * temporary painter, which gathers the lines and draws them as one path.
 */
#include "planner/ui/map_overlay_painter.hpp"

#include <QPainter>
#include <QPainterPath>

namespace vantero {

MapOverlayPainter::MapOverlayPainter(const MapCamera& camera, const std::vector<ModuleLayoutItem>& items)
    : camera_(camera), items_(items) {}

void MapOverlayPainter::paint(QPainter& painter, const QSizeF& canvas) const {
    // Reused between frames: the layer repaints on every camera move.
    thread_local std::vector<CellLine> lines;
    // Drops the previous paint's lines, which would otherwise be drawn again.
    lines.clear();
    appendModuleLayoutLines(camera_, items_, canvas.width(), canvas.height(), lines);
    if (lines.empty()) return;
    QPainterPath path;
    // Two elements per line, a move and a line: 10 lines reserve 20.
    path.reserve(static_cast<int>(lines.size() * 2));
    for (const CellLine& l : lines) {
        path.moveTo(l.x1, l.y1);
        path.lineTo(l.x2, l.y2);
    }
    painter.setPen(QPen(QColor(0x3B, 0x3F, 0x43), 0.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void ModuleLayoutLayer::paint(QPainter& painter, const MapCamera& camera, const QSizeF& canvas) {
    MapOverlayPainter(camera, items_).paint(painter, canvas);
}

}  // namespace vantero
