#pragma once
// "Für Quotara exportieren" of the hand-over screen: the plan package for
// the quoting tool, built and saved while the workspace stays as it was when
// the export started.
#include <memory>
#include <optional>

#include "document/json.hpp"
#include "exports/export_start_state.hpp"
#include "exports/ui/quotara_export_dialog.hpp"

class QWidget;

namespace vantero {

class WorkspaceController;

// What the export needs of the screen that starts it.
class QuotaraExportHost {
public:
    virtual ~QuotaraExportHost() = default;
    virtual WorkspaceController& controller() = 0;
    // The screen, null once it was closed.
    virtual QWidget* hostWidget() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual ExportStartState takeExportStartState() const = 0;
    virtual void checkExportStartState(const ExportStartState& state) const = 0;
    // QuotaraExportDialog over the screen; the extras, or nothing when cancelled.
    virtual std::optional<Json> showQuotaraExportDialog(QuotaraExportInputs inputs,
                                                        const OfferFolderViewFactory& offerFolderView) = 0;
};

// Asynchronous; failures go to the screen's error snack bar.
void exportQuotaraPlanPackage(std::shared_ptr<QuotaraExportHost> host);

}  // namespace vantero
