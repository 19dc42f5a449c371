#pragma once
// Editor of consumption.management: operating rules, tariffs, flexible
// loads. Every write is checked leniently first; a refusal stays at the
// control that made the change and nothing is written.
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "consumption/ui/editor_refusals.hpp"
#include "document/json.hpp"
#include "forms/field_spec.hpp"
#include "shell/form_host_card.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantero {

class CollapsibleGroup;
class FieldList;
class RepeatableEntryList;

// The columns of a flexible load, in order.
const std::vector<FieldSpec>& flexibleLoadFieldSpecs();

// The working record: the defaults with the stored record laid over them.
Json operatingRulesWorkingRecord(const Json& project);

// Writes a copy of rules with confirmed false at consumption.management,
// after the lenient check; throws its refusal and writes nothing.
void commitOperatingRules(FormHost& host, const Json& rules);

inline constexpr const char* kImportChangedMessage =
    "Projekt wurde während des Imports geändert. Import erneut starten.";

// The import button: picks a tariff CSV and writes its prices into the
// given working record. Failures go to the snack bar of context; a project
// changed while the dialog was open is refused.
void importTariffCsv(FormHost& host, QWidget* context, const Json& workingRecord);

class OperatingRulesEditor final : public FormHostCard {
    Q_OBJECT
public:
    explicit OperatingRulesEditor(FormHost& host, QWidget* parent = nullptr);
    void refresh() override;

    const Json& workingRecord() const { return working_; }
    CollapsibleGroup* group() const { return group_; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    FieldList* mainFields() const { return fields_; }
    QCheckBox* gridSwitch() const { return grid_; }
    FieldList* gridFields() const { return gridFields_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* uniformPriceButton() const { return uniform_; }
    RepeatableEntryList* flexLoads() const { return flexLoads_; }
    QCheckBox* confirmedBox() const { return confirmed_; }
    // The refusal shown at a control ("enabled", "fields", "gridCharging",
    // "gridFields", "prices", "flexLoads", "confirmed").
    QString message(const std::string& control) const;

private:
    void write(const Json& record, const std::string& control, bool keepConfirmation = false);
    void render();

    Json working_;
    Refusals refusals_;
    std::map<std::string, QLabel*> messages_;
    CollapsibleGroup* group_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    FieldList* fields_ = nullptr;
    QCheckBox* grid_ = nullptr;
    FieldList* gridFields_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* uniform_ = nullptr;
    RepeatableEntryList* flexLoads_ = nullptr;
    QCheckBox* confirmed_ = nullptr;
};

}  // namespace vantero
