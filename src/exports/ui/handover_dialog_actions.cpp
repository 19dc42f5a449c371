/*
 * Connects the hand-over dialogs to the stored project. An editing action reads what it needs
 * through the host, waits for its dialog and writes the answer back through the host; the two
 * removals write without asking. Since a dialog runs its own event loop, the screen can vanish and
 * the project can change meanwhile, so the editing actions check a QPointer afterwards. The
 * actions capture by reference and therefore rely on runWorkspaceAction running them before it
 * returns.
 */
#include "exports/ui/handover_dialog_actions.hpp"

#include <QPointer>
#include <QWidget>

#include "exports/attachment_assignment.hpp"
#include "exports/handoff_section.hpp"
#include "exports/material_extras_editing.hpp"
#include "exports/ui/attachment_assignment_dialog.hpp"
#include "exports/ui/material_extra_dialog.hpp"
#include "exports/ui/site_visit_sheet.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {

// Asks the model each time and keeps no copy, so a read after a dialog sees the project as it is
// by then.
const Json& WorkspaceHandoffHost::currentProject() const { return model_.project(); }
std::string WorkspaceHandoffHost::currentProjectId() const { return model_.projectId(); }
void WorkspaceHandoffHost::replaceCurrentProject(const Json& project, const std::string& id) {
    model_.replaceCurrentProject(project, id);
}

void openMaterialExtraDialog(QWidget* screen, HandoffSectionHost& host, const std::optional<Json>& row) {
    const QPointer<QWidget> shown(screen);
    // The last argument tells the dialog whether it edits an existing row or a fresh one.
    const std::optional<Json> edited =
        showMaterialExtraDialog(screen, row ? *row : newMaterialExtraRow(), row.has_value());
    // A dialog that closes after its screen stores nothing.
    if (!edited || !shown) return;
    // The project is read here, after the dialog, so the row is merged into its current state.
    runWorkspaceAction(shown, [&] { saveMaterialExtras(host, materialExtrasWithRow(host.currentProject(), *edited)); });
}

void editMaterialExtra(QWidget* screen, HandoffSectionHost& host, const Json& position) {
    openMaterialExtraDialog(screen, host, findMaterialExtra(host.currentProject(), position));
}

void removeMaterialExtraAction(QWidget* screen, HandoffSectionHost& host, const Json& position) {
    runWorkspaceAction(screen, [&] { removeMaterialExtra(host, position); });
}

void openSiteSheetEditor(QWidget* screen, HandoffSectionHost& host) {
    const QPointer<QWidget> shown(screen);
    runWorkspaceAction(screen, [&] {
        const Json section = readHandoffSection(host.currentProject());
        const std::optional<Json> site = editSiteHandoffDetails(screen, section["site"]);
        if (!site || !shown) return;
        // Read again: the project may have changed while the sheet was open.
        Json current = readHandoffSection(host.currentProject());
        // Only the site entry is replaced; the rest of the section keeps what the second read
        // returned.
        current["site"] = *site;
        saveHandoffSection(host, std::move(current));
    });
}

void reassignAttachment(QWidget* screen, HandoffSectionHost& host, const Json& catalog, const Json& attachment) {
    const QPointer<QWidget> shown(screen);
    runWorkspaceAction(screen, [&] {
        const Json rows = listBindableProducts(host.currentProject(), catalog);
        const std::optional<Json> record = openAttachmentAssignmentDialog(screen, attachment, rows);
        if (!record || !shown) return;
        storeReassignedAttachment(host, *record);
    });
}

void removeAttachmentAction(QWidget* screen, HandoffSectionHost& host, const Json& attachment) {
    runWorkspaceAction(screen, [&] {
        const Json& id = jsonAt(attachment, "id");
        // An id that is no string is passed on as empty text, as get() would throw on it.
        removeAttachment(host, id.is_string() ? id.get<std::string>() : std::string());
    });
}

}  // namespace vantero
