#pragma once
// The card "Planungszweck": customer planning or hypothetical sensitivity.
#include <QString>
#include <QWidget>
#include <string>

class QComboBox;
class QLabel;

namespace vantero {

class WorkspaceModel;

// The purpose drop-down's handler: withdraws the review; choosing
// "customer" also ends a demonstration building check.
void setPlanningPurpose(WorkspaceModel& model, const std::string& purpose);

class PlanningPurposeCard final : public QWidget {
    Q_OBJECT
public:
    explicit PlanningPurposeCard(WorkspaceModel& model, QWidget* parent = nullptr);
    void refresh();
    QComboBox* choice() const { return choice_; }

private:
    WorkspaceModel& model_;
    QComboBox* choice_ = nullptr;
    QLabel* note_ = nullptr;
    QString identity_;
};

}  // namespace vantero
