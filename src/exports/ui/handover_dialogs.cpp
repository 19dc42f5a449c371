// The hand-over screen's editors: each opens its dialog over the screen,
// stores through the workspace and refreshes the screen while it is shown.
#include "exports/ui/handover_dialogs.hpp"

#include <QPointer>

#include "exports/attachment_assignment.hpp"
#include "exports/ui/attachment_assignment_dialog.hpp"
#include "exports/ui/handover_dialog_actions.hpp"
#include "exports/ui/handover_screen.hpp"
#include "exports/ui/mounting_exchange_block.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

// Runs an editor over the screen's project, then refreshes the screen if it
// is still there.
template <typename Edit>
void editAndRefresh(HandoverScreen& screen, Edit&& edit) {
    // Taken before the edit, because the screen may be destroyed while a dialog is open. After
    // edit() returns, only this pointer may be used and no longer the reference.
    const QPointer<HandoverScreen> shown(&screen);
    // Lives only for this call, so an edit must not keep the host for later.
    WorkspaceHandoffHost host(screen.model());
    edit(host);
    // Also runs after a cancelled dialog, since the edit does not report whether it stored
    // something.
    if (shown) shown->refresh();
}

}  // namespace

void openMaterialExtraDialog(HandoverScreen& screen, const Json* row) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) {
        // A null row becomes an empty optional, which the called function takes as a request for a
        // new row. Passing &screen and the host selects the QWidget overload, so this does not
        // call itself.
        openMaterialExtraDialog(&screen, host, row ? std::optional<Json>(*row) : std::nullopt);
    });
}

void editMaterialExtra(HandoverScreen& screen, const Json& position) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) { editMaterialExtra(&screen, host, position); });
}

void removeMaterialExtra(HandoverScreen& screen, const Json& position) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) { removeMaterialExtraAction(&screen, host, position); });
}

void openSiteSheetDialog(HandoverScreen& screen) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) { openSiteSheetEditor(&screen, host); });
}

std::optional<Json> openAttachmentAssignmentDialog(HandoverScreen& screen, const Json& attachment) {
    // Bypasses editAndRefresh because nothing is stored here; the record goes back to the caller.
    const Json rows = listBindableProducts(screen.model().project(), screen.model().catalog());
    return openAttachmentAssignmentDialog(&screen, attachment, rows);
}

void editAttachmentAssignment(HandoverScreen& screen, const Json& attachment) {
    editAndRefresh(screen, [&](HandoffSectionHost& host) {
        reassignAttachment(&screen, host, screen.model().catalog(), attachment);
    });
}

void removeAttachmentAssignment(HandoverScreen& screen, const Json& attachment) {
    // The attachment is used only inside the edit, before the refresh.
    editAndRefresh(screen, [&](HandoffSectionHost& host) { removeAttachmentAction(&screen, host, attachment); });
}

QWidget* buildMountingExchangeContent(HandoverScreen& screen, QWidget* parent) {
    return new MountingExchangeBlock(screen.model(), parent);
}

}  // namespace vantero
