#pragma once
// The actions the catalog screen's buttons call: "Katalog importieren",
// "Katalog exportieren", "Herstellerbestand ergänzen" and
// "Lieferantenpreise". The screen is reached through CatalogActionHost, so
// the flows run and are tested without a toolkit; failures pass on to the
// screen's action runner as their German sentence.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_update.hpp"
#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kCatalogExportName = "Vantero-Produktkatalog.json";
inline constexpr const char* kCatalogUpdateApplied = "Signiertes Katalogupdate übernommen. Eigene Preise erhalten.";
inline constexpr const char* kTechnicalUpdateNeedsSignature =
    "Technische Updates benötigen eine gültige Publishersignatur. Im Publisher als .vtcatalog exportieren.";

// What the supplier price dialog answered.
struct SupplierPriceChoice {
    std::string basis;  // "gross" or "net"
    bool decimalComma = true;
};

class CatalogActionHost {
public:
    virtual ~CatalogActionHost() = default;
    // Whether the screen that started the action is still shown.
    virtual bool screenShown() const = 0;
    // The chosen file's text, nothing when cancelled; a file above the limit
    // fails with "Datei ist zu groß.".
    virtual std::optional<std::string> pickTextFile(const std::string& typeLabel,
                                                    const std::vector<std::string>& extensions,
                                                    std::uintmax_t limitBytes) = 0;
    // "Fortfahren" answers true.
    virtual bool confirmAction(const std::string& message) = 0;
    // The same where "Fortfahren" deletes or replaces: Enter keeps all.
    virtual bool confirmLoss(const std::string& message) { return confirmAction(message); }
    // "Geprüftes Katalogupdate": true for "Update übernehmen".
    virtual bool confirmCatalogUpdate(const std::string& releasedAt, const Json& rows) = 0;
    // "Lieferantenpreise importieren": the choice for "CSV auswählen".
    virtual std::optional<SupplierPriceChoice> askSupplierPriceOptions(const std::string& catalogBasis) = 0;
    // "Preisänderungen prüfen": true for "Preise übernehmen".
    virtual bool confirmPriceUpdates(const Json& preview) = 0;
    virtual void showSnackBar(const std::string& text) = 0;
    // false when the save dialog was cancelled.
    virtual bool saveJsonWithDialog(const std::string& suggestedName, const Json& value) = 0;
    virtual bool saveBytesWithDialog(const std::string& suggestedName, const std::string& bytes,
                                     const std::string& mimeType) = 0;
    // The busy mark of the manufacturer merge.
    virtual bool busy() const = 0;
    virtual void setBusy(bool busy) = 0;
};

using CatalogActionDone = std::function<void(std::exception_ptr error)>;

// <support>/<company id> of the active company.
std::filesystem::path activeCompanyFolder(const WorkspaceController& controller);

// The controller step of the signed import: fresh preview, pending save,
// backup "vor-katalogupdate", the transaction, then the receipt, the
// reloaded catalog and the status line. done gets the first error.
void applyCatalogUpdateWithReceipt(WorkspaceController& controller, const VerifiedCatalogUpdate& update,
                                   CatalogActionDone done);

// "Katalog importieren". The signature is checked in job (replaced by a
// fresh one); done runs once the action ended, with its error if any.
void importCatalogFile(WorkspaceController& controller, std::shared_ptr<CatalogActionHost> host, BackgroundJob& job,
                       CatalogActionDone done);

// The branch for every document that is no signed update.
void unsignedCatalogImport(WorkspaceController& controller, CatalogActionHost& host, const Json& document);

// "Katalog exportieren".
void exportCatalogFile(WorkspaceController& controller, CatalogActionHost& host);

// "Herstellerbestand ergänzen" with the shipped manufacturer catalog.
void runManufacturerMerge(WorkspaceController& controller, CatalogActionHost& host,
                          const std::filesystem::path& assetsFolder);

// "Lieferantenpreise".
void importSupplierPrices(WorkspaceController& controller, CatalogActionHost& host);

// "Leere CSV-Vorlage speichern"; a cancelled save does nothing.
void savePriceTemplate(CatalogActionHost& host);

}  // namespace vantero
