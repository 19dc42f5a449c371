/*
 * Opens the storage comparison only once the draft costs are adopted, the electrical selection is
 * checked again and the pending save has ended without error, in that order. The last stage runs
 * in a callback, so the context widget is held in a QPointer and tested again at each point where
 * it may have gone.
 */
#include "consumption/ui/storage_comparison_action.hpp"

#include <QPointer>
#include <stdexcept>

#include "consumption/ui/storage_comparison_panel.hpp"
#include "document/format_error.hpp"
#include "shell/catalog_draft_adoption.hpp"
#include "shell/feedback.hpp"
#include "shell/form_host.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/electrical_revalidation.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

void adoptCatalogCostsAndCompareStorage(QWidget* context, FormHost& host, const std::function<int(QDialog&)>& runner) {
    WorkspaceModel* model = host.workspaceModel();
    WorkspaceController* controller = host.workspaceController();
    if (!model || !controller) throw std::logic_error("storage comparison needs a workspace controller");
    const QPointer<QWidget> screen(context);
    if (!adoptCatalogDraftCosts(context, *model, runner) || !screen) return;
    revalidateElectricalSelection(*controller);
    model->awaitPendingSave([screen, controller, runner](std::exception_ptr error) {
        if (!screen) return;
        if (error) {
            showErrorSnackBar(screen, error);
            return;
        }
        try {
            // The modal dialog runs inside this try, so the widget can disappear before an
            // exception arrives; the catch tests it again.
            StorageComparisonDialog dialog(*controller, screen);
            runModalDialog(dialog, runner);
        } catch (...) {
            if (screen) showErrorSnackBar(screen, std::current_exception());
        }
    });
}

}  // namespace vantero
