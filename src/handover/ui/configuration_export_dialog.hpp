#pragma once
// Hands compared configurations (storage sizes or variants) to the quoting
// tool: the dialog prepares each one and writes one file per configuration.
#include <functional>

#include "document/json.hpp"

class QWidget;

namespace vantero {

class WorkspaceController;

// Opens the dialog and returns when it is closed. `stillCurrent` is asked
// after every wait: false means the opening screen's comparison is stale.
void showConfigurationsExportDialog(QWidget* context, WorkspaceController& controller, const Json& rows,
                                    std::function<bool()> stillCurrent, bool storageSizes = false);

}  // namespace vantero
