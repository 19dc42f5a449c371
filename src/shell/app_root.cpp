#include "shell/app_root.hpp"

#include <QScreen>
#include <QTimer>

#include "shell/input_guard.hpp"
#include "shell/workspace_screen.hpp"

namespace vantero {

AppRoot::AppRoot(WorkspaceModel& model) : model_(model) {
    installInputGuard();
    screen_ = new WorkspaceScreen(model_);
    screen_->setAttribute(Qt::WA_DeleteOnClose);
    listener_ = model_.addListener([this]() { changed(); });
}

void AppRoot::changed() {
    if (!screen_) return;
    // Hidden under a full-screen page; its going refreshes the workspace.
    if (screen_->currentFullScreenPage()) return;
    if (refreshedThisTurn_) {
        refreshDue_ = true;
        return;
    }
    refreshedThisTurn_ = true;
    screen_->refresh();
    // Queued behind what the event loop already holds: the keys that came
    // meanwhile are stored one by one and shown by one refresh.
    QTimer::singleShot(0, screen_.data(), [this]() { endTurn(); });
}

void AppRoot::endTurn() {
    refreshedThisTurn_ = false;
    if (!refreshDue_) return;
    refreshDue_ = false;
    changed();
}

AppRoot::~AppRoot() {
    model_.removeListener(listener_);
    delete screen_.data();
}

void AppRoot::show() {
    if (screen_) screen_->show();
}

void AppRoot::showFittedToScreen() {
    if (!screen_) return;
    if (const QScreen* shown = screen_->screen()) {
        const QRect room = shown->availableGeometry();
        screen_->resize(screen_->size().boundedTo(room.size()));
        screen_->move(room.topLeft());
    }
    screen_->show();
}

}  // namespace vantero
