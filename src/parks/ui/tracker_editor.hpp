#pragma once
// The tracker switch and settings of one planner area of a ground project.
// It edits the planner's working copies of the area and of the planner in
// place and then runs the planner's commit step, told whether the change
// moves the placed modules (the evidence text and the tick do not); the
// owner hands both again (rebind) on every refresh.
#include <QWidget>
#include <functional>

#include "document/json.hpp"

class QCheckBox;
class QLabel;

namespace vantero {

class GermanNumberField;

class TrackerEditor final : public QWidget {
    Q_OBJECT
public:
    TrackerEditor(Json& roof, Json& planner, std::function<void(bool movesModules)> commit,
                  QWidget* parent = nullptr);
    void rebind(Json& roof, Json& planner);

    QCheckBox* enabledSwitch() const { return enabled_; }
    GermanNumberField* maxAngleField() const { return maxAngle_; }
    QCheckBox* backtrackSwitch() const { return backtrack_; }
    GermanNumberField* sourceField() const { return source_; }
    QCheckBox* confirmedBox() const { return confirmed_; }

private:
    void render();
    Json& tracker();
    void switchEnabled(bool on);
    void setTrackerValue(const char* key, const Json& value);
    void confirm(bool on);

    Json* roof_;
    Json* planner_;
    std::function<void(bool movesModules)> commit_;
    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    GermanNumberField* maxAngle_ = nullptr;
    QCheckBox* backtrack_ = nullptr;
    GermanNumberField* source_ = nullptr;
    QCheckBox* confirmed_ = nullptr;
};

}  // namespace vantero
