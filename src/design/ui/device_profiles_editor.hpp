#pragma once
// The editor of the electrical annual yield inputs, system.electricalYield:
// the switch, the device profiles (module cell network, inverter curves)
// with their dialogs and file, the temperature and loss fields, the string
// loop resistances, the park equipment with the park string assignment,
// the confirmation and the optimizer planning. It keeps no copy of the
// record: every draw reads it from the project, every control stores a
// changed copy.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/electrical_yield_settings.hpp"
#include "document/json.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class FieldList;
class HintBox;
class KeyedRows;
class LabelledCombo;
class OptimizerPlanningPanel;
class WorkspaceController;

class DeviceProfilesEditor final : public QWidget {
    Q_OBJECT
public:
    explicit DeviceProfilesEditor(WorkspaceController& controller, QWidget* parent = nullptr);
    ~DeviceProfilesEditor() override;
    // Brings the panel up to date from the open project, in place.
    void refresh();

    // How the profile dialogs open; tests answer them without a modal loop.
    using ProfileDialogRunner = std::function<std::optional<Json>(const Json& profile)>;
    void setModuleDialogRunner(ProfileDialogRunner runner) { moduleDialog_ = std::move(runner); }
    void setCurveDialogRunner(ProfileDialogRunner runner) { curveDialog_ = std::move(runner); }

    // The actions behind the buttons.
    void editModuleProfile();
    void editInverterCurveProfile(const std::optional<std::string>& groupId);
    void importDeviceProfiles();
    void exportDeviceProfiles();

    const DeviceProfilesEditorState& state() const { return state_; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    QPushButton* moduleButton() const { return moduleButton_; }
    QPushButton* inverterButton() const { return inverterButton_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QLabel* moduleLine() const { return moduleLine_; }
    QLabel* inverterLine() const { return inverterLine_; }
    FieldList* thermalFields() const { return thermal_; }
    FieldList* batteryFields() const { return battery_; }
    // The resistance field list of a string id, or null.
    FieldList* resistanceFields(const QString& stringId) const;
    int resistanceRowCount() const;
    QCheckBox* confirmation() const { return confirmed_; }
    HintBox* errorBox() const { return error_; }
    CollapsibleGroup* parkGroup() const { return parkGroup_; }
    LabelledCombo* parkModuleChoice() const { return parkModule_; }
    // The park group rows' controls, by group index.
    LabelledCombo* parkInverterChoice(int index) const;
    QPushButton* parkCurveButton(int index) const;
    FieldList* parkOptionsFields() const { return parkOptions_; }
    QPushButton* parkAssignButton() const { return parkAssign_; }
    CollapsibleGroup* optimizerGroup() const { return optimizerGroup_; }
    OptimizerPlanningPanel* optimizerPanel() const { return optimizer_; }

private:
    struct ParkRow {
        QPointer<QWidget> box;
        QLabel* name = nullptr;
        LabelledCombo* inverter = nullptr;
        QPushButton* curve = nullptr;
        std::string groupId;
    };

    void store(const Json& settings);
    // Runs a dialog action: the store goes only into the project it was
    // opened for.
    void storeAfterDialog(const std::string& projectId, const std::function<Json(const Json& settings)>& change);
    void buildParkSection(QVBoxLayout* column);
    void refreshPark(const Json& project, const Json& settings);
    void refreshResistances(const Json& project, const Json& settings);

    WorkspaceController& controller_;
    DeviceProfilesEditorState state_;
    ProfileDialogRunner moduleDialog_;
    ProfileDialogRunner curveDialog_;

    QCheckBox* enabled_ = nullptr;
    QPushButton* moduleButton_ = nullptr;
    QPushButton* inverterButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* moduleLine_ = nullptr;
    QLabel* inverterLine_ = nullptr;
    FieldList* thermal_ = nullptr;
    FieldList* battery_ = nullptr;
    QVBoxLayout* resistanceBox_ = nullptr;
    std::unique_ptr<KeyedRows> resistanceRows_;
    QCheckBox* confirmed_ = nullptr;
    HintBox* error_ = nullptr;
    CollapsibleGroup* parkGroup_ = nullptr;
    LabelledCombo* parkModule_ = nullptr;
    QVBoxLayout* parkRowsBox_ = nullptr;
    std::vector<ParkRow> parkRows_;
    FieldList* parkOptions_ = nullptr;
    QPushButton* parkAssign_ = nullptr;
    CollapsibleGroup* optimizerGroup_ = nullptr;
    OptimizerPlanningPanel* optimizer_ = nullptr;
};

}  // namespace vantero
