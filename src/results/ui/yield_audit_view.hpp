#pragma once
// The yield audit on the results page: the waterfall from the module
// reference energy to the useful energy, the weather-year range and the
// parameter sets per surface, with the export of the audit records.
#include <QWidget>

#include "document/json.hpp"
#include "results/yield_audit_rows.hpp"

namespace vantero {

// One waterfall bar: the track across the width and the bar on the common
// scale, at least 1 px long.
class WaterfallBarView final : public QWidget {
    Q_OBJECT
public:
    WaterfallBarView(WaterfallRow row, double scale, QWidget* parent = nullptr);
    WaterfallBar bar() const { return placeWaterfallBar(row_, scale_, width()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WaterfallRow row_;
    double scale_;
};

class YieldAuditView final : public QWidget {
    Q_OBJECT
public:
    // The view keeps its own copy of the records it exports.
    explicit YieldAuditView(const Json& result, QWidget* parent = nullptr);
    // True when none of the three records is present.
    bool isEmpty() const { return empty_; }
    // "Rechennachweis exportieren": the save dialog with every step.
    void exportAudit();

private:
    Json exported_;
    bool empty_ = true;
};

}  // namespace vantero
