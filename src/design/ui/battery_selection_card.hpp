#pragma once
// The card "Speicher & Wechselrichter prüfen" of the string design screen:
// an inverter and a battery article of the catalog, their compatibility
// evaluation with the rule facts, the installed firmware and the
// confirmation of the manufacturer's conditions, and the adoption of the
// pair. Nothing reaches the project before "Gerätekombination verwenden".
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
    // "Als eigenes Produkt anlegen" for the chosen battery while it awaits a
    // review: makes the own copy and answers its id (nothing when cancelled).
    using OwnProduct = std::function<std::optional<std::string>(const Json& source)>;
    void setOwnProductAction(OwnProduct action) { ownProduct_ = std::move(action); }
    QWidget* ownBatteryOffer() const { return ownOffer_; }
    QPushButton* ownBatteryButton() const { return ownButton_; }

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
    QWidget* ownOffer_ = nullptr;
    QPushButton* ownButton_ = nullptr;
    OwnProduct ownProduct_;
};

}  // namespace vantero
