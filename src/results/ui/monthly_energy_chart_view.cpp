/*
 * Parses the SVG text once at construction and paints it on each paint event; text that does not
 * parse leaves the widget blank.
 */
#include "results/ui/monthly_energy_chart_view.hpp"

#include <QPainter>
#include <QSvgRenderer>

namespace vantero {

MonthlyEnergyChartView::MonthlyEnergyChartView(const std::string& svg, QWidget* parent)
    : QWidget(parent), renderer_(new QSvgRenderer(QByteArray::fromStdString(svg), this)) {
    setObjectName(QStringLiteral("monthlyEnergyChart"));
    setFixedHeight(280);
    setMinimumWidth(200);
}

bool MonthlyEnergyChartView::isValidChart() const { return renderer_->isValid(); }

void MonthlyEnergyChartView::paintEvent(QPaintEvent*) {
    if (!renderer_->isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An SVG of 400 x 200 in a widget of 800 x 280 becomes 560 x 280 and starts at x = 120.
    const QSizeF box = renderer_->defaultSize().scaled(size(), Qt::KeepAspectRatio);
    renderer_->render(&painter, QRectF(QPointF((width() - box.width()) / 2.0, 0), box));
}

}  // namespace vantero
