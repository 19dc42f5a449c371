/*
 * Paints one roof surface as a scaled plan. The layout function first turns the stored surface and
 * string records into canvas coordinates and colours; the outline is then filled and the module
 * boxes go on top. The layout is computed anew at each paint, so a changed canvas size needs no
 * extra step.
 */
#include "planner/ui/string_plan_painter.hpp"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "planner/string_plan.hpp"

namespace vantero {

void StringPlanPainter::paint(QPainter& painter, const QSizeF& canvas) const {
    const StringPlan plan = layoutStringPlan(surface_, strings_, canvas.width(), canvas.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!plan.polygon.empty()) {
        QPainterPath outline;
        outline.moveTo(plan.polygon[0].x, plan.polygon[0].y);
        for (std::size_t i = 1; i < plan.polygon.size(); ++i) outline.lineTo(plan.polygon[i].x, plan.polygon[i].y);
        outline.closeSubpath();
        painter.fillPath(outline, QColor(0xE5, 0xEB, 0xE5));
        painter.strokePath(outline, QPen(QColor(0x1D, 0x1D, 0x1F), 1.0));
    }
    QFont font("NotoSans");
    font.setPointSizeF(9);
    painter.setFont(font);
    for (const StringPlanModule& m : plan.modules) {
        const QRectF box(m.left, m.top, m.width, m.height);
        painter.fillRect(box, QColor::fromRgba(m.fillArgb));
        // This white pen draws the border and then the number as well, so changing it recolours
        // both.
        painter.setPen(QPen(Qt::white, 0.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        if (m.showsNumber) painter.drawText(box, Qt::AlignCenter, QString::number(m.number));
    }
    painter.restore();
}

}  // namespace vantero
