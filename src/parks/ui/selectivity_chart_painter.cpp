/*
 * Paints two curve records as filled, outlined bands between fixed axes and captions. The band
 * outlines come from selectivityChartBands as points for the given size, so the drawing does no
 * scaling of its own. The view keeps copies of both curves, asks for a repaint when they change
 * and builds a short-lived painter object for each paint event.
 */
#include "parks/ui/selectivity_chart_painter.hpp"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "parks/selectivity_chart_geometry.hpp"

namespace vantero {

namespace {

const QColor kAxis(0x9E, 0x9E, 0x9E);
const QColor kDownstream(0x21, 0x96, 0xF3);
const QColor kUpstream(0xFF, 0x98, 0x00);

// QPainter places text by its baseline, so the font's ascent is added to the top edge: top 5 with
// an ascent of 10 draws at 15. The painter's font must be set beforehand.
void drawText(QPainter& painter, const QPointF& topLeft, const QString& text, const QColor& colour) {
    painter.setPen(colour);
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

}  // namespace

SelectivityChartPainter::SelectivityChartPainter(Json downstream, Json upstream)
    : downstream_(std::move(downstream)), upstream_(std::move(upstream)) {}

void SelectivityChartPainter::paint(QPainter& painter, const QSizeF& size) const {
    const double w = size.width();
    const double h = size.height();
    const auto bands = selectivityChartBands(downstream_, upstream_, w, h);
    // Leaves before save, so there is no painter state to restore.
    if (!bands) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kAxis, 1.0));
    // At 400 by 240 the axes meet at (55, 210) and run up to y 20 and right to x 380. The band
    // points are drawn without an offset, so their plot area has to fit these margins.
    painter.drawLine(QPointF(55.0, 20.0), QPointF(55.0, h - 30.0));
    painter.drawLine(QPointF(55.0, h - 30.0), QPointF(w - 20.0, h - 30.0));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    drawText(painter, QPointF(2.0, 10.0), QStringLiteral("s · log"), kAxis);
    drawText(painter, QPointF(w - 55.0, h - 20.0), QStringLiteral("A · log"), kAxis);
    const QColor colours[2] = {kDownstream, kUpstream};
    // The index picks the colour, so the bands must come in the order downstream, upstream; the
    // limit of 2 protects the array.
    for (std::size_t k = 0; k < bands->size() && k < 2; ++k) {
        const std::vector<ChartPoint>& band = (*bands)[k];
        if (band.empty()) continue;
        QPainterPath path(QPointF(band[0].x, band[0].y));
        for (std::size_t i = 1; i < band.size(); ++i) path.lineTo(band[i].x, band[i].y);
        path.closeSubpath();
        QColor fill = colours[k];
        // Only the fill is made translucent, so overlapping bands stay visible while outlines
        // remain solid.
        fill.setAlphaF(0.18);
        painter.fillPath(path, fill);
        painter.strokePath(path, QPen(colours[k], 2.0));
    }
    drawText(painter, QPointF(65.0, 5.0), QStringLiteral("Nachgeordnet"), kDownstream);
    drawText(painter, QPointF(180.0, 5.0), QStringLiteral("Vorgeordnet"), kUpstream);
    painter.restore();
}

SelectivityChartView::SelectivityChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("selectivityChart"));
    setFixedHeight(240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SelectivityChartView::setCurves(const Json& downstream, const Json& upstream) {
    // Unchanged curves cause no repaint, so callers may set them freely.
    if (downstream == downstream_ && upstream == upstream_) return;
    downstream_ = downstream;
    upstream_ = upstream;
    update();
}

void SelectivityChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SelectivityChartPainter(downstream_, upstream_).paint(painter, QSizeF(size()));
}

}  // namespace vantero
