#pragma once
// The card "Speicher & Wechselrichter prüfen" of the string design screen:
// an inverter and a battery article of the catalog, their compatibility
// evaluation with the rule facts, the installed firmware and the
// confirmation of the manufacturer's conditions, and the adoption of the
// pair. The pair under test is stored as it is chosen; the plan takes it
// only through "Gerätekombination verwenden". Once adopted, the card shows
// the plan's pair, and its firmware texts and tick are that pair's.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "design/battery_selection.hpp"
#include "shell/form_cards.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantero {

class GermanNumberField;
class HintBox;
class LabelledCombo;
class WorkspaceController;

class BatterySelectionCard final : public FormCard {
    Q_OBJECT
public:
    // identity: "battery:" and the project id; the state starts from the
    // project at construction.
    BatterySelectionCard(WorkspaceController& controller, QString identity, QWidget* parent = nullptr);

    void refresh();
    // Where rules come from and how the plan goes on, when the pair has none
    // it can pass.
    QLabel* guidance() const { return guide_; }

    const BatterySelectionCardState& state() const { return state_; }
    LabelledCombo* inverterChoice() const { return inverter_; }
    LabelledCombo* batteryChoice() const { return battery_; }
    QLabel* statusLine() const { return status_; }
    HintBox* reasonHint() const { return reason_; }
    QWidget* ruleBlock() const { return ruleBlock_; }
    QLabel* ruleFacts() const { return facts_; }
    GermanNumberField* textField(const std::string& key) const;
    QCheckBox* conditionsBox() const { return confirm_; }
    QPushButton* useButton() const { return use_; }
    QPushButton* removeButton() const { return remove_; }

private:
    // Applies edit to the stored pair under test and stores it.
    void change(const std::function<void(BatterySelectionCardState&)>& edit);

    WorkspaceController& controller_;
    QString identity_;
    BatterySelectionCardState state_;
    Json rule_;

    QLabel* status_ = nullptr;
    LabelledCombo* inverter_ = nullptr;
    LabelledCombo* battery_ = nullptr;
    HintBox* reason_ = nullptr;
    QWidget* ruleBlock_ = nullptr;
    QLabel* facts_ = nullptr;
    GermanNumberField* inverterFirmware_ = nullptr;
    GermanNumberField* batteryFirmware_ = nullptr;
    GermanNumberField* note_ = nullptr;
    QCheckBox* confirm_ = nullptr;
    QPushButton* use_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* guide_ = nullptr;
};

}  // namespace vantero
