/*
 * Draws one frame of the 3D view in canvas pixels. paint has buildScene3dFrame project the state
 * into frame_, whose items refer by index to outlines in the state's hit list and by range to cell
 * lines in frame_.lines. Items are painted in list order, so later ones cover earlier ones, and
 * north arrow, captions and sun marker go on top. Since painting and picking share the hit list, a
 * click meets the outlines that were last painted.
 */
#include "planner/ui/scene3d_painter.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>
#include <vector>

namespace vantero {

namespace {

// The limit itself still counts as smooth: 4000 pieces are filled with anti-aliasing, 4001 are
// not.
constexpr std::size_t kSmoothFillPieces = 4000;

QColor colourOf(const Rgb& c) { return QColor(c.r, c.g, c.b); }
QPointF at(const Point2& p) { return {p.x, p.y}; }

// Piece i owns the points from starts[i] up to, not including, starts[i + 1]: with starts 0, 4, 7,
// piece 1 has points 4, 5 and 6. starts therefore needs one entry more than there are pieces, and
// the piece at least one point, as the first is read unchecked.
QPainterPath hitPath(const Scene3dHitList& hits, std::uint32_t i) {
    QPainterPath path;
    const std::uint32_t begin = hits.starts[i];
    const std::uint32_t end = hits.starts[i + 1];
    path.moveTo(at(hits.points[begin]));
    for (std::uint32_t k = begin + 1; k < end; ++k) path.lineTo(at(hits.points[k]));
    path.closeSubpath();
    return path;
}

}  // namespace

// drawText places the baseline, so the font's ascent is added to reach it from the top edge. Font
// and pen stay changed on the painter afterwards.
void drawViewLabel(QPainter& painter, const QString& text, const QPointF& topLeft) {
    QFont font(QStringLiteral("NotoSans"));
    font.setPointSizeF(13.0);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(0x1D, 0x1D, 0x1F));
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

void Scene3dPainter::paint(QPainter& painter, const QSizeF& canvas) {
    painter.fillRect(QRectF(QPointF(0, 0), canvas), QColor(0xED, 0xF3, 0xF8));
    // Has to run before the hit list is read below, as it fills that list along with frame_.
    buildScene3dFrame(state_, canvas.width(), canvas.height(), frame_);
    if (frame_.empty) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(QRectF(QPointF(0, 0), canvas));

    const QPen moduleOutline(QColor(0x62, 0x67, 0x6C), 0.7);
    QColor faceOutlineColour(0x34, 0x49, 0x5E);
    faceOutlineColour.setAlphaF(0.65);
    const QPen faceOutline(faceOutlineColour, 1.0);
    const QPen cellPen(QColor(0x3B, 0x3F, 0x43), 0.4);
    const Scene3dHitList& hits = state_.hitList;
    // Reused between frames: a drag repaints dozens of times a second.
    thread_local std::vector<QPointF> polygon;
    QPainterPath cells;
    // Pen and brush are set only when they change: a park frame paints
    // tens of thousands of pieces, most of them terrain.
    const QPen* currentPen = nullptr;
    bool brushSet = false;
    Rgb currentFill;
    // Pens are compared by address, so the two outline pens must outlive the loop; fills are
    // compared by colour, as each item carries its own. currentFill means something only while
    // brushSet holds. Pen or brush changes inside the loop have to go through here, or be undone
    // by a restore, to keep this record true.
    const auto use = [&](const QPen* pen, const Rgb* fill) {
        if (pen != currentPen) {
            painter.setPen(pen ? *pen : QPen(Qt::NoPen));
            currentPen = pen;
        }
        if (fill == nullptr) {
            if (brushSet) painter.setBrush(Qt::NoBrush);
            brushSet = false;
        } else if (!brushSet || !(currentFill == *fill)) {
            painter.setBrush(colourOf(*fill));
            brushSet = true;
            currentFill = *fill;
        }
    };
    const double w = canvas.width(), h = canvas.height();
    // A park's mesh splits into tens of thousands of pieces: there the
    // fills are aliased under their anti-aliased outlines, which cover the
    // stepped edges, so a drag frame stays smooth.
    const bool smoothFills = frame_.items.size() <= kSmoothFillPieces;
    for (const Scene3dDrawItem& item : frame_.items) {
        polygon.clear();
        // The bounds start inverted, so a piece without points counts as outside and is skipped.
        // The test below leaves 2 pixels for the outline's width: on a canvas 800 wide, a piece
        // starting at x = 801 is still drawn, one starting at 803 is not.
        double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
        for (std::uint32_t k = hits.starts[item.hit]; k < hits.starts[item.hit + 1]; ++k) {
            const Point2& p = hits.points[k];
            polygon.emplace_back(p.x, p.y);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Pieces wholly outside the canvas would be clipped away anyway.
        if (maxX < -2.0 || minX > w + 2.0 || maxY < -2.0 || minY > h + 2.0) continue;
        const int count = static_cast<int>(polygon.size());
        const QPen& outline = item.module ? moduleOutline : faceOutline;
        if (item.lineCount == 0 && smoothFills) {
            use(&outline, &item.fill);
            painter.drawPolygon(polygon.data(), count);
            continue;
        }
        if (item.lineCount == 0) {
            use(nullptr, &item.fill);
            // The hint holds for a whole draw call, so fill and outline need one call each here.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.drawPolygon(polygon.data(), count);
            painter.setRenderHint(QPainter::Antialiasing, true);
            use(&outline, nullptr);
            painter.drawPolygon(polygon.data(), count);
            continue;
        }
        // Fill, then the face's cell lines clipped to this piece, then the
        // outline over them.
        use(nullptr, &item.fill);
        painter.drawPolygon(polygon.data(), count);
        const QPainterPath path = hitPath(hits, item.hit);
        cells.clear();
        for (std::uint32_t k = item.lineBegin; k < item.lineBegin + item.lineCount; ++k) {
            const CellLine& l = frame_.lines[k];
            cells.moveTo(l.x1, l.y1);
            cells.lineTo(l.x2, l.y2);
        }
        painter.save();
        // IntersectClip keeps the canvas clip in force as well; the save and restore around it end
        // the piece's clip before the next piece.
        painter.setClipPath(path, Qt::IntersectClip);
        painter.strokePath(cells, cellPen);
        painter.restore();  // also brings back pen and brush as use() left them
        // The brush is taken away first, as a filled polygon would cover the cell lines just
        // drawn.
        use(&outline, nullptr);
        painter.drawPolygon(polygon.data(), count);
    }

    // From here on pen and brush are set directly, since use() is not called again.
    painter.setPen(QPen(QColor(0x1D, 0x1D, 0x1F), 3.0));
    painter.drawLine(at(frame_.northFrom), at(frame_.northTo));
    drawViewLabel(painter, QStringLiteral("N"), at(frame_.northTo));
    drawViewLabel(painter, QStringLiteral("Maßstäbliche Geometrie · orthografische Ansicht"), QPointF(12, 12));
    if (frame_.sunShown) {
        const QColor sun(0xFF, 0xB3, 0x40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sun);
        // The two 9.0 are radii, so the disc is 18 pixels across.
        painter.drawEllipse(at(frame_.sunCentre), 9.0, 9.0);
        painter.setPen(QPen(sun, 2.0));
        painter.drawLine(at(frame_.sunCentre), at(frame_.sunRayEnd));
    }
    painter.restore();
}

}  // namespace vantero
