#include "planner/ui/planner_undo_notice.hpp"

#include <cstddef>
#include <memory>

#include "document/format_error.hpp"
#include "planner/planner_screen_state.hpp"
#include "shell/feedback.hpp"

namespace vantero {

void showPlannerUndoNotice(QWidget* context, PlannerScreenState& state, const QString& text, int steps) {
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    const std::shared_ptr<PlannerUndoHistory> history = state.undoHistory;
    if (!history) return;
    const std::ptrdiff_t index = history->index;
    const std::size_t entries = history->entries.size();
    showSnackBarWithAction(context, text, QStringLiteral("Rückgängig"), [alive, history, index, entries, steps] {
        const std::shared_ptr<PlannerScreenState*> token = alive.lock();
        if (!token || *token == nullptr) return;
        PlannerScreenState& s = **token;
        // A later step would be undone in its place.
        if (s.undoHistory != history || history->index != index || history->entries.size() != entries) {
            throw FormatError(kUndoNoticeStale);
        }
        for (int step = 0; step < steps && history->index >= 1; ++step) applyUndoStep(s, UndoDirection::Backward);
    });
}

}  // namespace vantero
