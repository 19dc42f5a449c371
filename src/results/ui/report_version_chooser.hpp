#pragma once
// The choice between the short and the detailed customer report, shown by
// the report section.
#include <QWidget>
#include <functional>

#include "reports/detailed_report_contents.hpp"

class QLabel;
class QPushButton;

namespace vantero {

class ReportVersionChooser final : public QWidget {
    Q_OBJECT
public:
    // changed gets true for the short and false for the detailed report.
    ReportVersionChooser(bool shortChosen, bool enabled, std::function<void(bool)> changed,
                         QWidget* parent = nullptr);
    void setState(bool shortChosen, bool enabled);
    // The detailed report's description names what that report holds.
    void setDetailedContents(DetailedReportContents contents);
    QPushButton* shortChip() const { return shortChip_; }
    QPushButton* detailedChip() const { return detailedChip_; }
    QString description() const;

private:
    void choose(bool shortChosen);

    std::function<void(bool)> changed_;
    QPushButton* shortChip_;
    QPushButton* detailedChip_;
    QLabel* description_;
    bool enabled_ = true;
    bool shortChosen_ = true;
    DetailedReportContents contents_ = DetailedReportContents::PaymentPlan;
};

}  // namespace vantero
