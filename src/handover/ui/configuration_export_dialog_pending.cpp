/*
 * Defines the dialog's entry point with a body that consists of VANTERO_PENDING alone, ignoring
 * its arguments.
 */
#include "handover/ui/configuration_export_dialog.hpp"

#include "document/pending.hpp"

namespace vantero {

void showConfigurationsExportDialog(QWidget*, WorkspaceController&, const Json&, std::function<bool()>, bool) {
    VANTERO_PENDING("ConfigurationExportDialog");
}

}  // namespace vantero
