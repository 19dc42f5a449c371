#pragma once
// "Leistungsoptimierer und Mehrertragsvergleich": the optimizer device
// data, the release inverter, the module chips per adopted string, and the
// comparison with and without optimizers with its export.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "design/optimizer_planning.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class FieldList;
class HintBox;
class KeyedRows;
class LabelledCombo;
class WorkspaceController;

class OptimizerPlanningPanel final : public QWidget {
    Q_OBJECT
public:
    explicit OptimizerPlanningPanel(WorkspaceController& controller, QWidget* parent = nullptr);
    ~OptimizerPlanningPanel() override;

    // Brings the panel up to date from the open project, in place.
    void refresh();

    const OptimizerPlanningPanelState& state() const { return state_; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    LabelledCombo* inverterChoice() const { return inverter_; }
    FieldList* deviceFields() const { return fields_; }
    QLabel* assignmentLine() const { return assignment_; }
    QPushButton* assignAllButton() const { return assignAll_; }
    QPushButton* clearButton() const { return clear_; }
    // The chip of a module key, or null.
    QPushButton* moduleChip(const QString& key) const;
    int stringGroupCount() const;
    QCheckBox* confirmation() const { return confirmed_; }
    QPushButton* compareButton() const { return compare_; }
    QLabel* fixedBusNote() const { return fixedBusNote_; }
    HintBox* resultBox() const { return result_; }
    QPushButton* exportButton() const { return export_; }
    HintBox* errorBox() const { return error_; }

private:
    void store(const Json& settings);
    void exportComparison();
    void refreshStrings(const Json& project, const Json& settings);

    WorkspaceController& controller_;
    OptimizerPlanningPanelState state_;
    std::unique_ptr<OptimizerComparisonRun> run_;
    QCheckBox* enabled_ = nullptr;
    LabelledCombo* inverter_ = nullptr;
    FieldList* fields_ = nullptr;
    QLabel* assignment_ = nullptr;
    QPushButton* assignAll_ = nullptr;
    QPushButton* clear_ = nullptr;
    QVBoxLayout* stringsBox_ = nullptr;
    std::unique_ptr<KeyedRows> stringRows_;
    QCheckBox* confirmed_ = nullptr;
    QPushButton* compare_ = nullptr;
    QLabel* fixedBusNote_ = nullptr;
    HintBox* result_ = nullptr;
    QPushButton* export_ = nullptr;
    HintBox* error_ = nullptr;
    // The comparison was started here and its outcome is still to be shown.
    bool outcomePending_ = false;
};

}  // namespace vantero
