/*
 * Refreshes a page under a guard that lives until refresh() has returned, and turns a missing
 * controller into an exception before a reference is made.
 */
#include "shell/workspace_page.hpp"

#include <stdexcept>

#include "shell/page_place.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {

void WorkspacePage::refreshInPlace() {
    const KeepPagePlace place(this);
    refresh();
}

WorkspaceController& requirePageController(WorkspaceModel& model) {
    WorkspaceController* controller = model.workspaceController();
    if (controller == nullptr) throw std::logic_error("workspace page needs the workspace controller");
    return *controller;
}

}  // namespace vantero
