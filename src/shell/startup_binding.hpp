#pragma once
// Start-up seen from the shell: the ready workspace behind the screens.
#include <memory>

#include "shell/workspace_model.hpp"

class QObject;

namespace vantero {

// Reads the assets, opens the active company's store and its current
// project; fails with the first error of any step. receiver is the
// application object, on whose thread background answers arrive.
std::unique_ptr<WorkspaceModel> startShellWorkspace(QObject* receiver);

}  // namespace vantero
