#pragma once
// The selectivity chart: both time-current bands on log-log axes scaled to
// the data, downstream in blue, upstream in orange; and the widget that
// hosts it in the studies panel.
#include <QSizeF>
#include <QWidget>

#include "document/json.hpp"

class QPainter;

namespace vantero {

class SelectivityChartPainter {
public:
    SelectivityChartPainter(Json downstream, Json upstream);
    // Paints onto size (px); unusable data leave the canvas empty.
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    Json downstream_;
    Json upstream_;
};

class SelectivityChartView final : public QWidget {
    Q_OBJECT
public:
    explicit SelectivityChartView(QWidget* parent = nullptr);
    void setCurves(const Json& downstream, const Json& upstream);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json downstream_ = Json::array();
    Json upstream_ = Json::array();
};

}  // namespace vantero
