#include "shell/startup_binding.hpp"

#include "document/pending.hpp"

namespace vantero {

std::unique_ptr<WorkspaceModel> startShellWorkspace(QObject*) {
    // Wired to startWorkspace and the WorkspaceController once they are in.
    VANTERO_PENDING("startWorkspace");
}

}  // namespace vantero
