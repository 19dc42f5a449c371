#pragma once
// The editor of the yield uncertainty budget on the analysis page. Every
// change is checked by the basic rules before it is written and withdraws
// the confirmation; the confirmation box runs the full check.
#include <QWidget>

#include "document/json.hpp"

class QCheckBox;
class QLabel;

namespace vantero {

class FieldList;
class RepeatableEntryList;
class WorkspaceModel;

class YieldUncertaintyEditor final : public QWidget {
    Q_OBJECT
public:
    explicit YieldUncertaintyEditor(WorkspaceModel& model, QWidget* parent = nullptr);
    // Brings every control up to date with the stored record, in place.
    void refresh();

    QCheckBox* enabledSwitch() const { return enabled_; }
    QCheckBox* confirmBox() const { return confirm_; }
    FieldList* fieldList() const { return fields_; }
    RepeatableEntryList* componentList() const { return components_; }
    RepeatableEntryList* correlationList() const { return correlations_; }
    // The refusal of the last change, empty when it was written.
    QString refusal() const;

private:
    void write(const std::function<Json(const Json& project, const Json& record)>& change);
    void setConfirmed(bool confirmed);

    WorkspaceModel& model_;
    QCheckBox* enabled_ = nullptr;
    FieldList* fields_ = nullptr;
    RepeatableEntryList* components_ = nullptr;
    QWidget* correlationGroup_ = nullptr;
    RepeatableEntryList* correlations_ = nullptr;
    QCheckBox* confirm_ = nullptr;
    QLabel* refusal_ = nullptr;
};

}  // namespace vantero
