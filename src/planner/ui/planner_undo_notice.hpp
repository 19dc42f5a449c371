#pragma once
// The snack bar of a planner edit that took something away (placed
// modules, an area): it says so, and its "Rückgängig" steps back over that
// edit while it is still the latest step of the planner's history.
#include <QString>

class QWidget;

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kUndoNoticeStale =
    "Seither wurde weiter geplant. „Rückgängig“ in der Werkzeugleiste geht Schritt für Schritt zurück.";

// steps: the undo steps the edit took (a module change and its new layout
// are two); "Rückgängig" goes back over all of them.
void showPlannerUndoNotice(QWidget* context, PlannerScreenState& state, const QString& text, int steps = 1);

// What came after an edit (its areas placed again): when the notice of that
// edit still shows, one notice says both and its "Rückgängig" goes back
// over all `steps`; else the text alone.
void showPlannerFollowUpNotice(QWidget* context, PlannerScreenState& state, const QString& text, int steps);

}  // namespace vantero
