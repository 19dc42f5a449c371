/*
 * Settles which costs apply while a project holds a product draft, and puts the draft into the
 * project if the user chooses so. The cost dialog comes first, then, for an all-in-one device, the
 * storage dialog; after each the project is compared with the state remembered at the start. Only
 * when both steps have passed is the project replaced, in one call, so going back at any point
 * leaves it as it was.
 */
#include "shell/catalog_draft_adoption.hpp"

#include <QDialog>

#include "catalog/integrated_storage.hpp"
#include "document/format_error.hpp"
#include "forms/catalog_adoption_notice.hpp"
#include "forms/catalog_draft_application.hpp"
#include "shell/cost_sections.hpp"
#include "shell/said_edit.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {
namespace {

struct RememberedState {
    std::string projectId;
    std::int64_t editRevision;
};

// Either difference counts: another project may be open, or the same one edited since.
void requireUnchanged(const WorkspaceModel& model, const RememberedState& remembered) {
    if (model.projectId() != remembered.projectId || model.editRevision() != remembered.editRevision) {
        throw FormatError(kProjectChangedChooseAgain);
    }
}

}  // namespace

int runModalDialog(QDialog& dialog, const DialogRunner& runner) { return runner ? runner(dialog) : dialog.exec(); }

std::optional<Json> confirmIntegratedStorage(QWidget* context, const Json& project, const Json& positions,
                                             const DialogRunner& runner) {
    const Json* device = findIntegratedStorageDevice(positions);
    if (!device) return project;
    QPointer<QWidget> screen(context);
    IntegratedStorageDialog dialog(project, *device, context);
    runModalDialog(dialog, runner);
    if (!screen) return std::nullopt;
    return dialog.result();
}

bool adoptCatalogDraftCosts(QWidget* context, WorkspaceModel& model, const DialogRunner& runner) {
    const Json& current = model.project();
    // Without a draft the project's own costs apply and there is nothing to ask.
    if (!isPresent(current, "catalogDraft")) return true;
    const RememberedState remembered{model.projectId(), model.editRevision()};
    // Copied, as current refers into the model while the draft is still needed after the dialogs
    // have run.
    const Json draft = deepCopyJson(jsonAt(current, "catalogDraft"));
    const Json positions = jsonAt(draft, "items");

    QPointer<QWidget> screen(context);
    std::optional<DraftCostChoice> choice;
    {
        CatalogDraftCostDialog dialog(current, context);
        runModalDialog(dialog, runner);
        choice = dialog.choice();
    }
    // Going back is tested before the state, so it ends quietly even if the project changed
    // meanwhile; "keep" below still has to pass the check.
    if (!choice || !screen) return false;
    requireUnchanged(model, remembered);
    if (*choice == DraftCostChoice::Keep) return true;

    const std::optional<Json> confirmed =
        confirmIntegratedStorage(context, deepCopyJson(model.project()), positions, runner);
    if (!confirmed || !screen) return false;
    requireUnchanged(model, remembered);
    // A draft whose price basis is no text counts as gross.
    const Json& basis = jsonAt(draft, "priceBasis");
    const Json adopted =
        applyCatalogDraftToProject(*confirmed, positions, basis.is_string() ? basis.get<std::string>() : "gross");
    // Copied before the replacement: the notice compares both states and its undo needs the old
    // one.
    Json before = model.project();
    model.replaceCurrentProject(adopted, remembered.projectId);
    // The storage the offer switched and the typed costs it left at 0 € are
    // named before the calculation or the report goes on with them.
    if (screen && !catalogAdoptionSideChanges(before, model.project()).empty()) {
        const QString text = QString::fromStdString(catalogAdoptionNotice(before, model.project()));
        showDocumentUndoNotice(context, model, std::move(before), text, text);
    }
    return true;
}

}  // namespace vantero
