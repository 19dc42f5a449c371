/*
 * Shows a snack bar offering to undo planner edits and remembers the one shown last, so that a
 * follow-up can merge with it. A follow-up first checks that record against the bar on screen and
 * the history, then goes through the same function as a fresh notice. The undo offer is bound to
 * the history index and entry count at the moment of showing, and holds only while both stay as
 * they were.
 */
#include "planner/ui/planner_undo_notice.hpp"

#include <cstddef>
#include <memory>

#include <QFrame>
#include <QPointer>

#include "document/format_error.hpp"
#include "planner/planner_screen_state.hpp"
#include "shell/feedback.hpp"

namespace vantero {

namespace {

// The planner notice shown last, for a follow-up that joins it.
struct ShownPlannerNotice {
    // Becomes null by itself once the bar is destroyed, so a vanished notice never joins.
    QPointer<QFrame> bar;
    QString text;
    // Only compared, never dereferenced; the record does not keep the history alive.
    const PlannerUndoHistory* history = nullptr;
    std::ptrdiff_t index = -1;
};

ShownPlannerNotice& lastPlannerNotice() {
    static ShownPlannerNotice shown;
    return shown;
}

}  // namespace

void showPlannerFollowUpNotice(QWidget* context, PlannerScreenState& state, const QString& text, int steps) {
    const ShownPlannerNotice& last = lastPlannerNotice();
    const PlannerUndoHistory* history = state.undoHistory.get();
    // The earlier notice must belong to a step that this undo also covers. With the index at 7 and
    // two steps, a notice recorded at 6 or 7 joins; one at 5 does not, because undoing stops
    // there.
    const bool joins = history && last.bar && last.bar == currentSnackBar(context) && last.history == history &&
                       last.index > history->index - steps && last.index <= history->index;
    showPlannerUndoNotice(context, state, joins ? last.text + QLatin1Char(' ') + text : text, steps);
}

void showPlannerUndoNotice(QWidget* context, PlannerScreenState& state, const QString& text, int steps) {
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    const std::shared_ptr<PlannerUndoHistory> history = state.undoHistory;
    if (!history) return;
    const std::ptrdiff_t index = history->index;
    const std::size_t entries = history->entries.size();
    lastPlannerNotice() = ShownPlannerNotice{};
    // A later step would be undone in its place.
    const auto offered = [alive, history, index, entries] {
        const std::shared_ptr<PlannerScreenState*> token = alive.lock();
        return token && *token != nullptr && (*token)->undoHistory == history && history->index == index &&
               history->entries.size() == entries;
    };
    // Held like every offer to undo: until the next step.
    showUndoSnackBar(context, text, QStringLiteral("Rückgängig"), [alive, history, offered, steps] {
        const std::shared_ptr<PlannerScreenState*> token = alive.lock();
        if (!token || *token == nullptr) return;
        PlannerScreenState& s = **token;
        if (!offered()) throw FormatError(kUndoNoticeStale);
        // Stops at index 0, even when fewer steps remain than were asked for.
        for (int step = 0; step < steps && history->index >= 1; ++step) applyUndoStep(s, UndoDirection::Backward);
    }, offered);
    lastPlannerNotice() = ShownPlannerNotice{currentSnackBar(context), text, history.get(), index};
}

}  // namespace vantero
