#pragma once
// The one guarded runner of the shell: every action's error ends in the
// snack bar of its screen, never in a Qt slot.
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

#include "shell/workspace_page.hpp"

namespace vantero {

// Runs action now; whatever it throws is shown (while screen still
// exists) and swallowed. True when it finished without error.
bool runWorkspaceAction(QWidget* screen, const std::function<void()>& action) noexcept;

// The completion of an asynchronous action: a failure goes to the snack
// bar; onSuccess runs (itself guarded) only while screen still exists.
std::function<void(std::exception_ptr)> workspaceActionDone(QWidget* screen, std::function<void()> onSuccess = {});

// The same for an export: refused while the planning check has errors, its
// snack bar offers "Zur Planungsprüfung", which opens the findings.
std::function<void(std::exception_ptr)> exportActionDone(QWidget* screen, OpenSection openSection,
                                                         std::function<void()> onSuccess = {});

}  // namespace vantero
