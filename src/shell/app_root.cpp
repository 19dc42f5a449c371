#include "shell/app_root.hpp"

#include <QScreen>

#include "shell/input_guard.hpp"
#include "shell/workspace_screen.hpp"

namespace vantero {

AppRoot::AppRoot(WorkspaceModel& model) : model_(model) {
    installInputGuard();
    screen_ = new WorkspaceScreen(model_);
    screen_->setAttribute(Qt::WA_DeleteOnClose);
    listener_ = model_.addListener([this]() {
        if (screen_) screen_->refresh();
    });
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
