// The hand-over screen's editors: each opens its dialog over the screen,
// stores through the workspace and refreshes the screen while it is shown.
#include "exports/ui/handover_dialogs.hpp"

#include <QPointer>

#include "document/format_error.hpp"
#include "exports/attachment_assignment.hpp"
#include "exports/export_start_state.hpp"
#include "exports/ui/attachment_assignment_dialog.hpp"
#include "exports/ui/handover_dialog_actions.hpp"
#include "exports/ui/handover_screen.hpp"
#include "exports/ui/mounting_exchange_block.hpp"
#include "exports/ui/quotara_export_dialog.hpp"
#include "handover/ui/quotara_plan_export.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

// The screen as the quoting-tool export's host; it may close during any wait.
class ScreenQuotaraHost final : public QuotaraExportHost {
public:
    ScreenQuotaraHost(HandoverScreen& screen, WorkspaceController& controller)
        : screen_(&screen), controller_(controller) {}
    WorkspaceController& controller() override { return controller_; }
    QWidget* hostWidget() override { return screen_.data(); }
    void setBusy(bool busy) override {
        if (screen_) screen_->setBusy(busy);
    }
    ExportStartState takeExportStartState() const override { return vantero::takeExportStartState(controller_); }
    void checkExportStartState(const ExportStartState& state) const override {
        vantero::checkExportStartState(controller_, state);
    }
    std::optional<Json> showQuotaraExportDialog(QuotaraExportInputs inputs,
                                                const OfferFolderViewFactory& offerFolderView) override {
        if (!screen_) return std::nullopt;
        return vantero::showQuotaraExportDialog(screen_, std::move(inputs), offerFolderView);
    }

private:
    QPointer<HandoverScreen> screen_;
    WorkspaceController& controller_;
};

// Runs an editor over the screen's project, then refreshes the screen if it
// is still there.
template <typename Edit>
void editAndRefresh(HandoverScreen& screen, Edit&& edit) {
    const QPointer<HandoverScreen> shown(&screen);
    WorkspaceHandoffHost host(screen.model());
    edit(host);
    if (shown) shown->refresh();
}

}  // namespace

void openMaterialExtraDialog(HandoverScreen& screen, const Json* row) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) {
        openMaterialExtraDialog(&screen, host, row ? std::optional<Json>(*row) : std::nullopt);
    });
}

void editMaterialExtra(HandoverScreen& screen, const Json& position) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) { editMaterialExtra(&screen, host, position); });
}

void openSiteSheetDialog(HandoverScreen& screen) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) { openSiteSheetEditor(&screen, host); });
}

std::optional<Json> openAttachmentAssignmentDialog(HandoverScreen& screen, const Json& attachment) {
    const Json rows = listBindableProducts(screen.model().project(), screen.model().catalog());
    return openAttachmentAssignmentDialog(&screen, attachment, rows);
}

void editAttachmentAssignment(HandoverScreen& screen, const Json& attachment) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) {
        reassignAttachment(&screen, host, screen.model().catalog(), attachment);
    });
}

void removeAttachmentAssignment(HandoverScreen& screen, const Json& attachment) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) { removeAttachmentAction(&screen, host, attachment); });
}

QWidget* buildMountingExchangeContent(HandoverScreen& screen, QWidget* parent) {
    return new MountingExchangeBlock(screen.model(), parent);
}

void exportQuotaraPlanPackage(HandoverScreen& screen) {
    WorkspaceController* controller = screen.model().workspaceController();
    // Every program window has its controller; only screen tests run without one.
    if (controller == nullptr) throw std::logic_error("quoting-tool export without a workspace controller");
    exportQuotaraPlanPackage(std::make_shared<ScreenQuotaraHost>(screen, *controller));
}

}  // namespace vantero
