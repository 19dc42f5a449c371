// The signed branch of "Katalog importieren" and the controller step that
// applies a verified update.
#include <any>
#include <memory>

#include "catalog/catalog_actions.hpp"
#include "catalog/catalog_receipts.hpp"
#include "catalog/catalog_reload.hpp"
#include "catalog/catalog_update_apply.hpp"
#include "workspace/backups.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Gives an empty string while no company is active, so the preview can still be built without one.
std::string companyNameOf(const WorkspaceController& controller) {
    return controller.company() ? controller.company()->name : std::string();
}

}  // namespace

// Throws instead of returning an empty path. The caller runs it inside its try block, so a missing
// company reaches `done` as an error before a backup or a write has begun.
std::filesystem::path activeCompanyFolder(const WorkspaceController& controller) {
    if (!controller.company()) throw std::logic_error("no active company");
    return companyDataFolder(controller.supportFolder(), controller.company()->id);
}

// Checks the update, waits for the pending save, then runs backup, apply, receipt and reload in
// that order. Errors from these steps go to `done` and are not thrown at the caller. The
// controller is captured by reference and must outlive the wait for the save.
void applyCatalogUpdateWithReceipt(WorkspaceController& controller, const VerifiedCatalogUpdate& update,
                                   CatalogActionDone done) {
    try {
        // Refuses an update that became stale while the dialog was open.
        buildCatalogUpdatePreview(controller.store(), update, companyNameOf(controller));
    } catch (...) {
        done(std::current_exception());
        return;
    }
    // The save callback may run after this function has returned, when the caller's `update` may
    // be gone; importCatalogFile passes a local of its own callback. The shared copy keeps the
    // update alive until then.
    auto shared = std::make_shared<VerifiedCatalogUpdate>(update);
    controller.awaitPendingSave([&controller, shared, done](std::exception_ptr saveError) {
        // A failed save ends the action here, before the backup and before the store is touched.
        if (saveError) {
            done(saveError);
            return;
        }
        try {
            const std::filesystem::path companyFolder = activeCompanyFolder(controller);
            const ProjectStore& store = controller.store();
            // The backup comes before the first write, so if it throws, the catalog stays as it
            // was.
            createManualBackup(store, resolveBackupFolder(store, companyFolder, controller.company()->id),
                               kBackupReasonBeforeCatalogUpdate);
            applySignedCatalogUpdate(store, *shared);
            // Only a committed update gets its receipt.
            writeCatalogReceipt(companyFolder, shared->envelopeText);
            {
                // The scope with its empty target list covers the reload and the change mark, and
                // ends with this block, before status and listeners are served.
                const EditTargetScope target{std::vector<std::string>{}};
                reloadCatalogSnapshot(controller);
                controller.markProjectChanged();
            }
            // Set before the listeners run, so they find the new text; importCatalogFile also
            // reads it for its snack bar once `done` is called.
            controller.setStatus(kCatalogUpdateApplied);
            controller.notifyListeners();
        } catch (...) {
            done(std::current_exception());
            return;
        }
        // Stands outside the try block, so an exception thrown by `done` itself can't lead to a
        // second call through the catch.
        done(nullptr);
    });
}

// Unsigned files are handled at once on this thread; signed ones are read in a background job,
// previewed, confirmed and then applied. A cancelled dialog or a closed screen counts as a normal
// end and gives `done(nullptr)`.
void importCatalogFile(WorkspaceController& controller, std::shared_ptr<CatalogActionHost> host, BackgroundJob& job,
                       CatalogActionDone done) {
    try {
        const std::optional<std::string> text =
            host->pickTextFile("Vantero-Datei", {"json", "vtcatalog"}, kCatalogUpdateMaxChars);
        if (!text || !host->screenShown()) {
            done(nullptr);
            return;
        }
        Json document = parseJson(*text);
        checkImportedJson(document);
        // The format field alone picks the branch: a document that is no object, or carries
        // another format, goes to the unsigned import.
        if (!document.is_object() || !textIs(jsonAt(document, "format"), kCatalogUpdateFormat)) {
            unsignedCatalogImport(controller, *host, document);
            done(nullptr);
            return;
        }
        // The earlier job is closed before its object is replaced by a fresh one for this run.
        closeBackgroundJob(job);
        job = BackgroundJob();
        Json input = Json::object();
        // The worker gets the file's original text, not the parsed document, and the key is
        // fetched here. Its lambda captures nothing, so it never touches the controller from the
        // other thread.
        input["text"] = *text;
        input["key"] = controller.publisherKey();
        runBackgroundJob(
            job, controller.dispatcher(),
            [](const Json& in, const JobProgress&, const CancellationToken&) -> std::any {
                return readSignedCatalogUpdate(in["text"].get_ref<const std::string&>(),
                                               in["key"].get_ref<const std::string&>());
            },
            std::move(input), nullptr,
            [&controller, host, done](std::any value) {
                try {
                    const auto update = std::any_cast<VerifiedCatalogUpdate>(std::move(value));
                    if (!host->screenShown()) {
                        done(nullptr);
                        return;
                    }
                    const Json rows = buildCatalogUpdatePreview(controller.store(), update, companyNameOf(controller));
                    // The screen is asked for again after the dialog, since it may have gone while
                    // the dialog was open; a confirmation alone does not start the update.
                    if (!host->confirmCatalogUpdate(update.payload["releasedAt"].get<std::string>(), rows) ||
                        !host->screenShown()) {
                        done(nullptr);
                        return;
                    }
                    applyCatalogUpdateWithReceipt(controller, update, [&controller, host, done](std::exception_ptr error) {
                        if (!error && host->screenShown()) host->showSnackBar(controller.status());
                        done(error);
                    });
                } catch (...) {
                    done(std::current_exception());
                }
            },
            [done](std::exception_ptr error) { done(error); });
    } catch (...) {
        done(std::current_exception());
    }
}

}  // namespace vantero
