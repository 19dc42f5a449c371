#pragma once
// "Elektrikerplan einbeziehen · optional": the switch row that takes the
// electrician plan into or out of the planning scope. Switching off keeps
// every captured plan value.
#include <QWidget>

class QCheckBox;
class QLabel;

namespace vantero {

class FormHost;

class ElectricianPlanScopeToggle final : public QWidget {
    Q_OBJECT
public:
    explicit ElectricianPlanScopeToggle(FormHost& host, QWidget* parent = nullptr);
    // Shows whether the open project's plan is in scope.
    void refresh();

    QCheckBox* switchBox() const { return switch_; }
    QLabel* subtitle() const { return subtitle_; }

private:
    void write(bool enabled);

    FormHost& host_;
    QCheckBox* switch_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

}  // namespace vantero
