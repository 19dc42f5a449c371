/*
 * Takes an article from an edit, a copy or a device file through a modal dialog into the catalog
 * store. The paths that store keep one order: the dialog edits its own data, the result is taken
 * out before the dialog is destroyed, the article is written, and the catalog snapshot is reloaded
 * after that. The device file import stores nothing itself; it hands the parsed article to the
 * normal editor, which may in turn pass on to the own-copy editor.
 */
#include "catalog/ui/product_editor.hpp"

#include <QPointer>

#include "catalog/catalog_reload.hpp"
#include "catalog/catalog_store.hpp"
#include "catalog/device_file.hpp"
#include "catalog/pan_ond_import.hpp"
#include "catalog/product_edit_rules.hpp"
#include "catalog/product_templates.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "document/trim_text.hpp"
#include "shell/field_list.hpp"
#include "shell/file_dialogs.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Ids are compared as JSON values, so the text "7" and the number 7 count as different ids.
bool catalogHolds(const Json& catalog, const Json& id) {
    for (const Json& product : jsonAt(catalog, "products")) {
        if (jsonAt(product, "id") == id) return true;
    }
    return false;
}

// "Gerätequelle dokumentieren": the entry, nothing when cancelled.
std::optional<std::string> askDeviceSource(QWidget* screen, const DialogRunner& runner) {
    FieldSpec entry;
    entry.key = "source";
    entry.label = "Hersteller, Dateiname und Stand / URL";
    const std::vector<FieldSpec> fields = {entry};
    const auto check = [](const Json& values) {
        if (isBlankText(valueText(jsonAt(values, "source")))) throw FormatError("Quelle angeben.");
    };
    FieldsDialog dialog(fields, Json::object({{"source", ""}}), QStringLiteral("Gerätequelle dokumentieren"), check,
                        screen);
    // The dialog's one field in a 700 px column: sized for it, not for an empty window.
    dialog.resize(740, 240);
    // Both tests are needed: the result is an optional that is dereferenced below.
    if (runModalDialog(dialog, runner) != QDialog::Accepted || !dialog.result()) return std::nullopt;
    return valueText(jsonAt(*dialog.result(), "source"));
}

}  // namespace

void openProductEditor(QWidget* screen, WorkspaceController& controller, const std::optional<Json>& article,
                       const DialogRunner& runner) {
    Json working;
    bool ownCopy = false;
    {
        // The dialog lives only in this block, so it is gone before a second editor opens for the
        // own copy.
        ProductEditorDialog dialog(article, screen);
        const bool saved = runModalDialog(dialog, runner) == QDialog::Accepted;
        ownCopy = dialog.ownCopyRequested();
        // A request for an own copy also ends in a rejected dialog and must be told apart from a
        // plain cancel.
        if (!saved && !ownCopy) return;
        working = dialog.working();
    }
    if (ownCopy) {
        // The values as far as edited go into the copy; the catalog article
        // stays as it was.
        openOwnProductEditor(screen, controller, working, runner);
        return;
    }
    // article still holds the state before the edit, because the dialog changed a deep copy. A new
    // article has no such state to pass.
    if (article) markEditedRelease(*article, working);
    upsertCatalogArticle(controller.store(), working);
    reloadCatalogSnapshot(controller);
}

std::optional<std::string> openOwnProductEditor(QWidget* screen, WorkspaceController& controller, const Json& source,
                                                const DialogRunner& runner) {
    Json fresh = newOwnArticleFrom(source);
    // The id comes from the clock: an article made within the same tick as
    // another must not take its place when it is stored.
    const std::string base = valueText(jsonAt(fresh, "id"));
    // The suffix goes on the base, not on the last try: with "a" and "a-2" taken, the id becomes
    // "a-3".
    for (int n = 2; catalogHolds(controller.catalog(), fresh["id"]); ++n) fresh["id"] = base + "-" + std::to_string(n);
    Json working;
    {
        // The NewArticle wrapper picks the constructor that titles the dialog for a new product; a
        // plain Json would be titled as an edit.
        ProductEditorDialog dialog(ProductEditorDialog::NewArticle{fresh}, screen);
        if (runModalDialog(dialog, runner) != QDialog::Accepted) return std::nullopt;
        working = dialog.working();
    }
    // A new article: no release to withdraw.
    upsertCatalogArticle(controller.store(), working);
    reloadCatalogSnapshot(controller);
    return valueText(jsonAt(working, "id"));
}

void importPanOndFile(QWidget* screen, WorkspaceController& controller, const DialogRunner& runner) {
    // The file and source dialogs run their own event loops, in which the screen can be destroyed.
    // The guarded pointer turns null then, and the import stops before it uses screen again.
    const QPointer<QWidget> shown(screen);
    const std::optional<std::string> text =
        pickTextFile(screen, {QStringLiteral("pan"), QStringLiteral("ond"), QStringLiteral("PAN"), QStringLiteral("OND")},
                     static_cast<qint64>(kDeviceFileMaxBytes), QStringLiteral("PAN-Modul / OND-Wechselrichter (Textformat)"));
    if (!text || !shown) return;
    const std::optional<std::string> source = askDeviceSource(screen, runner);
    if (!source || !shown) return;
    const Json article = parsePanOndDeviceFile(*text, *source);
    // Checked before the editor opens, so nobody edits an import that would then be stored under
    // an id already taken.
    if (catalogHolds(controller.catalog(), article["id"])) throw FormatError(kDeviceFileImportedBefore);
    openProductEditor(screen, controller, article, runner);
}

}  // namespace vantero
