#pragma once
// The guard of the quoting-tool export: what the workspace looked like when
// the export started, compared again before and after each long step.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kExportPlanChanged = "Planungsstand inzwischen geändert. Export erneut erstellen.";

struct ExportStartState {
    std::int64_t editRevision = 0;
    // The controller's company revision: raised when the open store or
    // company changes or a backup is restored.
    std::int64_t storeGeneration = 0;
    std::string projectId;
    // A deep copy, so a catalog replaced in place still counts as changed.
    Json catalog;
};

ExportStartState takeExportStartState(const WorkspaceController& controller);

// Throws kExportPlanChanged unless revision, store generation, project id
// and the catalog's canonical JSON are still those of state.
void checkExportStartState(const WorkspaceController& controller, const ExportStartState& state);

}  // namespace vantero
