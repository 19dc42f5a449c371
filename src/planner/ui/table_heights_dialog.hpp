#pragma once
// "Tischhöhen im Gelände": the ground range, lower edge and clearance of
// every module table of the present layout, area by area. Read only.
#include "document/json.hpp"

class QDialog;
class QWidget;

namespace vantero {

class PlannerScreenState;

// The dialog over the planner; the caller shows it.
QDialog* buildTableHeightsDialog(const Json& planner, QWidget* parent);
// "Tischhöhen anzeigen".
void showTableHeightsDialog(PlannerScreenState& state, QWidget* parent);

}  // namespace vantero
