#pragma once
// "<Dachfläche|Freifläche> über Maße anlegen": a rectangle from width,
// length, tilt, direction and centre, with a live area preview.
#include <QDialog>

#include <array>

#include <optional>

#include "document/json.hpp"
#include "planner/area_from_dimensions.hpp"
#include "shell/german_number_field.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantero {

class PlannerMapArea;
class PlannerScreenState;

class AreaFromDimensionsDialog final : public QDialog {
    Q_OBJECT
public:
    AreaFromDimensionsDialog(LatLng centre, const std::string& name, bool ground, QWidget* parent = nullptr);

    AreaFromDimensionsDialogState& dialogState() { return state_; }
    const std::optional<Json>& record() const { return record_; }
    // Field order: width, length, tilt, azimuth, centre latitude, longitude.
    GermanNumberField* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
    QLabel* previewLabel() const { return preview_; }
    QLabel* errorLabel() const { return errorText_; }
    QPushButton* createButton() const { return create_; }
    // The planner the record goes into: a submit it would refuse keeps the
    // dialog open.
    void setPlanner(Json planner) { planner_ = std::move(planner); }
    void submit();

private:
    void rebuild();

    AreaFromDimensionsDialogState state_;
    std::optional<Json> record_;
    std::optional<Json> planner_;
    std::array<GermanNumberField*, 6> fields_{};
    // The centre latitude field as last configured, for its refusal.
    GermanNumberField::Config centreConfig_;
    QString centreError_;
    QLabel* preview_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* create_ = nullptr;
};

// "Dachfläche über Maße" / "Freifläche über Maße"; map may be null before
// the map exists.
void openAreaFromDimensionsDialog(PlannerScreenState& state, PlannerMapArea* map, QWidget* parent);

}  // namespace vantero
