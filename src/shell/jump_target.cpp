/*
 * Keeps the state of the latest jump and announces each new one through changed(). setJumpTarget
 * stores path and hint, then watches the whole application for the first press, which marks the
 * jump as ended; settleHint asks the hint's cause again. Widgets reach this state by walking up to
 * the nearest JumpTargetScope, which refers to the target without owning it.
 */
#include "shell/jump_target.hpp"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "document/planning_workflow.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {

void JumpTarget::setJumpTarget(std::optional<QString> path, std::optional<QString> message) {
    setJumpTarget(std::move(path), std::move(message), {});
}

void JumpTarget::setJumpTarget(std::optional<QString> path, std::optional<QString> message, HintCause cause) {
    path_ = std::move(path);
    message_ = std::move(message);
    // A cause without a message would have nothing to keep standing, so it is dropped.
    cause_ = message_ ? std::move(cause) : HintCause();
    // Raised even when the path is the same as before, so a repeated jump can be told from the old
    // one.
    ++counter_;
    ended_ = !path_.has_value();
    if (!ended_) watchForTheNextInput();
    emit changed();
}

void JumpTarget::watchForTheNextInput() {
    if (watching_ || !qApp) return;
    watching_ = true;
    // From the next turn: the press that made the jump may still be on its way.
    QTimer::singleShot(0, this, [this] {
        if (watching_ && !ended_) qApp->installEventFilter(this);
    });
}

bool JumpTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        // The first press after the jump ends it.
        ended_ = true;
        qApp->removeEventFilter(this);
        watching_ = false;
    }
    // The press is only observed, not consumed, so it still reaches the widget it was meant for.
    return QObject::eventFilter(watched, event);
}

void JumpTarget::settleHint(WorkspaceModel& model) {
    if (!message_ || !cause_) return;
    std::optional<QString> now;
    try {
        now = cause_(model);
    } catch (...) {
        return;  // a project the check cannot read keeps the hint
    }
    if (now == message_) return;
    // Without its cause a dropped hint cannot come back when the same gap opens again.
    if (!now) cause_ = {};
    message_ = std::move(now);
    emit changed();
}

void JumpTarget::setExpertOpen(bool open) {
    expertOpen_ = open;
    emit changed();
}

HintCause missingInputsHint(QString prefix, std::vector<std::string> entries) {
    return [prefix = std::move(prefix), entries = std::move(entries)](WorkspaceModel& model) -> std::optional<QString> {
        const std::vector<std::string> missing = missingPlanningInputs(model.project());
        QStringList open;
        for (const std::string& entry : entries) {
            // The hint follows the order of entries, not that of missing: entries a, b, c with c
            // and a missing give "a · c" after the prefix.
            if (std::find(missing.begin(), missing.end(), entry) != missing.end()) open << QString::fromStdString(entry);
        }
        if (open.isEmpty()) return std::nullopt;
        return prefix + open.join(QStringLiteral(" · "));
    };
}

bool jumpTargetCovers(const JumpTarget* target, const QString& path) {
    if (!target || !target->path()) return false;
    const QString& current = *target->path();
    // The added dot keeps to whole path parts: "a" covers "a.b" but not "ab".
    return current == path || current.startsWith(path + QLatin1Char('.'));
}

JumpTargetScope::JumpTargetScope(JumpTarget* target, QWidget* parent) : QWidget(parent), target_(target) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

JumpTarget* findJumpTarget(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<const JumpTargetScope*>(w)) return scope->jumpTarget();
    }
    return nullptr;
}

}  // namespace vantero
