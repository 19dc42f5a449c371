#pragma once
// The application root: the one window with its theme, showing the
// workspace screen, which it brings up to date on the notifications of the
// workspace: the first of an event-loop turn at once, the ones after it in
// the same turn (typed keys that queued up while the window was busy) once
// at its end. Any other input (a click, Tab, Enter, a shortcut) finds the
// screen up to date and starts anew. Under a full-screen page the workspace
// waits until the page goes.
#include <QPointer>
#include <memory>

#include "shell/workspace_model.hpp"

namespace vantero {

class WorkspaceScreen;

class AppRoot {
public:
    explicit AppRoot(WorkspaceModel& model);
    ~AppRoot();
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    void show();
    // The program's start: shown no larger than the screen's free area, as
    // no window manager may be there to fit it (a 1,366 × 768 laptop).
    void showFittedToScreen();
    WorkspaceScreen* screen() const { return screen_.data(); }

    // A new turn, or input other than typed text: what is due is shown
    // before it acts.
    void startFreshTurn();

private:
    void changed();

    WorkspaceModel& model_;
    QPointer<WorkspaceScreen> screen_;
    WorkspaceModel::ListenerId listener_ = 0;
    bool refreshedThisTurn_ = false;
    bool refreshDue_ = false;
    std::unique_ptr<QObject> inputWatch_;
};

}  // namespace vantero
