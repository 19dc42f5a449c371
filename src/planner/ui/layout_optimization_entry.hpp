#pragma once
// The entries of the planner's 3D view and layout optimisation dialogs.
class QWidget;

namespace vantero {

class PlannerScreenState;

// "3D-Ansicht und Schatten" on a deep copy of the planner.
void openScene3dView(PlannerScreenState& state, QWidget* parent);
// "Belegung & Flachdach optimieren" / "Modultische & Varianten vergleichen":
// the dialog, then the adoption of its answer while the project is unchanged.
void showLayoutOptimizationDialog(PlannerScreenState& state, QWidget* parent);

}  // namespace vantero
