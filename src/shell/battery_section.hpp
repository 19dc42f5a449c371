#pragma once
// The card "Batteriespeicher" of the plant inputs. An enabled storage needs
// a capacity of at least 0,1 kWh before the document validation accepts it,
// and a new project stores none. So a tick without a capacity is held by
// the card: it shows the storage fields with the missing values marked and
// stores the tick together with the first capacity the validation accepts.
// Nothing of the held tick is stored, so the autosave keeps working.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace vantero {

class DefinitionField;
class DefinitionFieldFlow;
class FormCard;
class FormHost;

class BatterySection final : public QWidget {
    Q_OBJECT
public:
    BatterySection(FormHost& host, QWidget* parent = nullptr);
    ~BatterySection() override;

    // Extras stand below the storage fields.
    void addExtra(QWidget* extra);
    void refresh();

    FormCard* card() const { return card_; }
    QCheckBox* enabledSwitch() const { return switch_; }
    // The storage fields other than the switch; null when not shown.
    DefinitionField* field(const std::string& path) const;
    // True while the switch is ticked but the tick is not stored yet.
    bool tickHeld() const;
    // The switch shows a storage: stored or held.
    bool ticked() const;
    // The sentence of a refused tick, empty when none.
    QString refusal() const;
    // The host that reads the project with a held tick as stored, for the
    // parts of the page that follow the tick (the storage price): they show
    // at the tick, not first when the capacity stores it, which would move
    // what stands below while the user types on.
    FormHost& heldView();
    // Runs after the tick was held or let go, for the page to follow it.
    void setHeldChanged(std::function<void()> changed) { heldChanged_ = std::move(changed); }

private:
    class HeldTickHost;

    void toggle(bool on);
    void showRefusal(const std::string& sentence);

    FormHost& host_;
    std::unique_ptr<HeldTickHost> view_;
    FormCard* card_ = nullptr;
    QCheckBox* switch_ = nullptr;
    QLabel* message_ = nullptr;
    DefinitionFieldFlow* fields_ = nullptr;
    QVBoxLayout* extras_ = nullptr;
    bool lastStored_ = false;
    std::function<void()> heldChanged_;
};

}  // namespace vantero
