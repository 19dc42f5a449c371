// The unsigned ways into the catalog (manufacturer merge, replacement by a
// catalog file), the export and the supplier price import.
#include <string>
#include <unordered_set>

#include "catalog/catalog_actions.hpp"
#include "document/count_text.hpp"
#include "document/trim_text.hpp"
#include "catalog/catalog_reload.hpp"
#include "catalog/catalog_replace.hpp"
#include "catalog/manufacturer_catalog.hpp"
#include "catalog/supplier_price_list.hpp"
#include "document/catalog_file.hpp"
#include "workspace/backups.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Needs an active company, since its id is read without a check. Callers run this directly before
// they write to the store, so an exception here leaves the catalog as it was.
void backUp(WorkspaceController& controller, const char* reason) {
    const ProjectStore& store = controller.store();
    createManualBackup(store, resolveBackupFolder(store, activeCompanyFolder(controller), controller.company()->id),
                       reason);
}

// A catalog whose basis is absent or no text counts as gross.
std::string catalogBasis(const WorkspaceController& controller) {
    const Json& basis = jsonAt(controller.catalog(), "priceBasis");
    return basis.is_string() ? basis.get<std::string>() : std::string("gross");
}

}  // namespace

// Validates first, then chooses between refusing, adding and replacing. Everything up to the
// user's answer only reads, so a refusal or a cancelled question leaves the store alone.
void unsignedCatalogImport(WorkspaceController& controller, CatalogActionHost& host, const Json& document) {
    const Json catalog = validateCatalogFile(document);
    // Comparing with Json(true) matches the boolean alone; an absent flag or the text "true" does
    // not count as set. The test comes before any question, so a technical update is never offered
    // for import here.
    requireCondition(jsonAt(catalog, "technicalUpdate") != Json(true) && jsonAt(catalog, "publisherUpdate") != Json(true),
                     kTechnicalUpdateNeedsSignature);
    if (jsonAt(catalog, "manufacturerCatalog") == Json(true)) {
        // The screen is asked for again after the answer, because it may have been closed while
        // the question was open.
        if (!host.confirmAction("Fehlende Herstellerartikel ergänzen? Vorhandene Artikel, Preise, Änderungen und "
                                "Sperren bleiben erhalten. Neue Artikel haben zunächst offene Preise.") ||
            !host.screenShown()) {
            return;
        }
        const int added = mergeManufacturerCatalog(controller.store(), catalog);
        // The merge writes to the store, so the catalog the controller holds has to be loaded
        // again before anyone reads it.
        reloadCatalogSnapshot(controller);
        host.showSnackBar(std::to_string(added) + " neue Herstellerartikel ergänzt.");
        return;
    }
    if (!host.screenShown()) return;
    if (!host.confirmLoss("Aktuellen Produktkatalog durch die importierte Datei ersetzen? Enthaltene zentrale "
                            "Freigaben werden als ungeprüfte Entwürfe übernommen; technische Freigaben benötigen ein "
                            "signiertes Update.")) {
        return;
    }
    // What is stored is the result of asUnsignedReplacement and not the validated file itself; the
    // question above has told the user that releases arrive as drafts.
    replaceCatalog(controller.store(), asUnsignedReplacement(catalog));
    reloadCatalogSnapshot(controller);
}

void exportCatalogFile(WorkspaceController& controller, CatalogActionHost& host) {
    // Writes the catalog as the controller holds it. The answer of the save dialog is ignored, so
    // cancelling ends the action without a message.
    host.saveJsonWithDialog(kCatalogExportName, controller.catalog());
}

// Compares the shipped catalog with the present one, asks with the counts, then backs up, merges
// and reloads. The busy mark stays set across the question, so a second start in the meantime
// returns at once.
void runManufacturerMerge(WorkspaceController& controller, CatalogActionHost& host,
                          const std::filesystem::path& assetsFolder) {
    if (host.busy()) return;
    host.setBusy(true);
    try {
        const Json asset = loadManufacturerCatalog(assetsFolder);
        std::unordered_set<std::string> present;
        // Ids are compared in their written JSON form, which keeps the text "7" and the number 7
        // apart and needs no type check.
        for (const Json& article : controller.catalog()["products"]) present.insert(writeJson(jsonAt(article, "id")));
        int inverters = 0, batteries = 0, modules = 0;
        // These counts serve only the question to the user. The merge decides for itself what to
        // add, and the closing message shows the number it returns.
        for (const Json& article : asset["products"]) {
            if (present.contains(writeJson(jsonAt(article, "id")))) continue;
            const Json& category = jsonAt(article, "category");
            if (textIs(category, "inverter")) {
                ++inverters;
            } else if (textIs(category, "battery")) {
                ++batteries;
            } else {
                // Takes every category besides inverter and battery, so the three counts always
                // add up to all missing articles.
                ++modules;
            }
        }
        const int missing = inverters + batteries + modules;
        if (host.screenShown()) {
            if (missing == 0) {
                host.showSnackBar("Alle Herstellerartikel dieses Programmstands sind bereits vorhanden.");
            } else if (host.confirmAction(
                           std::to_string(missing) + " fehlende Herstellerartikel ergänzen?\n" +
                           std::to_string(inverters) + " Wechselrichter · " + std::to_string(batteries) +
                           " Speicher · " + countText(static_cast<std::size_t>(modules), "Modul", "Module") + "\nStand " +
                           valueText(jsonAt(asset, "catalogVersion")) +
                           ". Eigene Preise, Bearbeitungen und Freigaben bleiben erhalten. Neue Artikel werden als "
                           "Entwürfe mit offenen Preisen angelegt. Vorher wird eine Sicherung erstellt.") &&
                       host.screenShown()) {
                // The backup must come before the merge to hold the earlier state; if it throws,
                // the merge is not reached.
                backUp(controller, kBackupReasonManufacturerAddition);
                const int added = mergeManufacturerCatalog(controller.store(), asset);
                reloadCatalogSnapshot(controller);
                host.showSnackBar(std::to_string(added) +
                                  " Herstellerartikel ergänzt. Eigene Preise können jetzt hinterlegt werden.");
            }
        }
    } catch (...) {
        // Both ways out clear the mark, but only on a screen that is still shown. Rethrowing hands
        // the error to the caller after the mark is cleared.
        if (host.screenShown()) host.setBusy(false);
        throw;
    }
    if (host.screenShown()) host.setBusy(false);
}

// Runs through options, file, preview and confirmation, and returns without writing when any of
// them is cancelled. The preview that was confirmed is the very object applied, so the user gets
// the changes they saw.
void importSupplierPrices(WorkspaceController& controller, CatalogActionHost& host) {
    const std::optional<SupplierPriceChoice> choice = host.askSupplierPriceOptions(catalogBasis(controller));
    if (!choice) return;
    const std::optional<std::string> text = host.pickTextFile("CSV", {"csv"}, kPriceListMaxBytes);
    if (!text || !host.screenShown()) return;
    const Json preview = buildPriceUpdatePreview(*text, controller.catalog(), choice->basis, choice->decimalComma);
    if (!host.confirmPriceUpdates(preview)) return;
    backUp(controller, kBackupReasonSupplierPrices);
    applyPriceUpdates(controller.store(), preview);
    reloadCatalogSnapshot(controller);
    // The prices are stored and the catalog reloaded even if the screen has closed by now; just
    // the message depends on it.
    if (host.screenShown()) host.showSnackBar(countText(preview["updates"].size(), "Preis", "Preise") + " aktualisiert.");
}

void savePriceTemplate(CatalogActionHost& host) {
    host.saveBytesWithDialog(kPriceTemplateName, priceTemplateBytes(), "text/csv");
}

}  // namespace vantero
