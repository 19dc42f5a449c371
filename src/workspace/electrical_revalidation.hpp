#pragma once
// The re-check of the adopted electrical design against the catalog before
// exports and hand-overs: storage combination, unchanged products, and the
// design search run again for the adopted inverter.
#include "workspace/workspace_controller.hpp"

namespace vantero {

// Returns when the adopted design still holds; otherwise throws the first
// failure (a FormatError with its German sentence). Changes nothing.
void revalidateElectricalSelection(WorkspaceController& controller);

}  // namespace vantero
