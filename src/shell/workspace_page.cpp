#include "shell/workspace_page.hpp"

#include <stdexcept>

#include "shell/workspace_model.hpp"

namespace vantero {

WorkspaceController& requirePageController(WorkspaceModel& model) {
    WorkspaceController* controller = model.workspaceController();
    if (controller == nullptr) throw std::logic_error("workspace page needs the workspace controller");
    return *controller;
}

}  // namespace vantero
