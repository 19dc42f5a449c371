#pragma once
// Editor of consumption.timeline: vehicles and the heat pump's thermal
// block. Every write is checked leniently first; a refusal stays at the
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

// The twelve columns of a vehicle entry, built once.
const std::vector<FieldSpec>& vehicleFieldSpecs();
// A copy with arrival and departure as whole numbers (a chosen option comes
// back as its decimal text). A whole real (72.0) becomes the integer; any
// other value stays as it is for the validation to refuse.
Json normaliseVehicleTimes(const Json& vehicle);

// The stored timeline, or the defaults for a project without one.
Json timelineWorkingRecord(const Json& project);

// Writes the record into a copy of consumption (confirmed false unless
// kept; the flat vehicle and heat-pump profiles follow the models that
// replace them, followTimelineModels) after the lenient check; throws its
// refusal and writes nothing.
void commitTimeline(FormHost& host, const Json& record, bool keepConfirmation = false);

class TimelineEditor final : public FormHostCard {
    Q_OBJECT
public:
    explicit TimelineEditor(FormHost& host, QWidget* parent = nullptr);
    void refresh() override;

    const Json& workingRecord() const { return working_; }
    CollapsibleGroup* group() const { return group_; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    FieldList* sourceField() const { return source_; }
    QWidget* ggvWarning() const { return ggvWarning_; }
    QPushButton* removeGlobalButton() const { return removeGlobal_; }
    QWidget* ggvText() const { return ggvText_; }
    // The note that the timeline's models are not calculated yet.
    QWidget* unusedModelsNote() const { return unusedModels_; }
    RepeatableEntryList* vehicles() const { return vehicles_; }
    QCheckBox* thermalSwitch() const { return thermal_; }
    FieldList* thermalFields() const { return thermalFields_; }
    RepeatableEntryList* copPoints() const { return cop_; }
    QCheckBox* confirmedBox() const { return confirmed_; }
    // "enabled", "source", "global", "vehicles", "thermal", "thermalFields",
    // "cop", "confirmed".
    QString message(const std::string& control) const;

private:
    void write(const Json& record, const std::string& control, bool keepConfirmation = false);
    void commitSaidTimeline(const Json& record, bool keepConfirmation);
    Json withThermal(const std::string& key, const Json& value) const;
    void render();

    Json working_;
    Refusals refusals_;
    std::map<std::string, QLabel*> messages_;
    CollapsibleGroup* group_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    FieldList* source_ = nullptr;
    QWidget* ggvWarning_ = nullptr;
    QPushButton* removeGlobal_ = nullptr;
    QWidget* ggvText_ = nullptr;
    QWidget* models_ = nullptr;
    RepeatableEntryList* vehicles_ = nullptr;
    QCheckBox* thermal_ = nullptr;
    QWidget* thermalBox_ = nullptr;
    QWidget* unusedModels_ = nullptr;
    FieldList* thermalFields_ = nullptr;
    RepeatableEntryList* cop_ = nullptr;
    QCheckBox* confirmed_ = nullptr;
};

}  // namespace vantero
