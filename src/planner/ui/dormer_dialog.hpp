#pragma once
// "Gaube belegen": kind, tilt, front direction and clearance of a dormer
// drawn on a main roof.
#include <QDialog>

#include <optional>

#include "document/json.hpp"
#include "planner/dormer_creation.hpp"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;
class PlannerScreenState;

class DormerDialog final : public QDialog {
    Q_OBJECT
public:
    DormerDialog(const Json& mainRoof, QWidget* parent = nullptr);

    const DormerDialogState& dialogState() const { return state_; }
    // Set when "Gaube hinzufügen" closed the dialog.
    const std::optional<Json>& answer() const { return answer_; }

    QComboBox* kindBox() const { return kind_; }
    GermanNumberField* tiltField() const { return tilt_; }
    GermanNumberField* azimuthField() const { return azimuth_; }
    GermanNumberField* clearanceField() const { return clearance_; }
    QPushButton* addButton() const { return add_; }

private:
    void rebuild();

    DormerDialogState state_;
    std::optional<Json> answer_;
    QComboBox* kind_ = nullptr;
    GermanNumberField* tilt_ = nullptr;
    GermanNumberField* azimuth_ = nullptr;
    GermanNumberField* clearance_ = nullptr;
    QLabel* kindHint_ = nullptr;
    QPushButton* add_ = nullptr;
    int tiltGeneration_ = 0;
};

// "Fläche abschließen" in dormer mode: the dialog for the roof at
// dormerParent, its answer applied while the drawing still waits for it.
void openDormerDialog(PlannerScreenState& state, QWidget* parent);
// "Fläche abschließen": the dormer dialog in dormer mode, else the drawn
// outline becomes its record.
void finishDrawing(PlannerScreenState& state, QWidget* parent);

}  // namespace vantero
