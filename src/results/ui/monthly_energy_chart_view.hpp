#pragma once
// The monthly energy chart SVG drawn with Qt Svg into a box 280 px high,
// its proportions kept.
#include <QWidget>
#include <string>

class QSvgRenderer;

namespace vantero {

class MonthlyEnergyChartView final : public QWidget {
    Q_OBJECT
public:
    // svg: the text of buildMonthlyEnergyChartSvg.
    explicit MonthlyEnergyChartView(const std::string& svg, QWidget* parent = nullptr);
    bool isValidChart() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* renderer_;
};

}  // namespace vantero
