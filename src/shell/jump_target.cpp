#include "shell/jump_target.hpp"

#include <QVBoxLayout>

namespace vantero {

void JumpTarget::setJumpTarget(std::optional<QString> path, std::optional<QString> message) {
    path_ = std::move(path);
    message_ = std::move(message);
    ++counter_;
    emit changed();
}

void JumpTarget::setExpertOpen(bool open) {
    expertOpen_ = open;
    emit changed();
}

bool jumpTargetCovers(const JumpTarget* target, const QString& path) {
    if (!target || !target->path()) return false;
    const QString& current = *target->path();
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
