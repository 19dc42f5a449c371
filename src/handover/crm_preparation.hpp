#pragma once
// "Unterlagen vorbereiten" of the CRM hand-over: data sheets brought up to
// date, then the documents built from frozen copies of project, catalog and
// result (the report in the export runner, the files on a worker), and kept
// only while the project, the store's data and the catalog stayed as they
// were.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "catalog/datasheet_download.hpp"
#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kCrmNeedsCalculation = "Zuerst das aktuelle Projekt berechnen.";
inline constexpr const char* kCrmResultGone = "Planung geändert. Bitte erneut berechnen.";
inline constexpr const char* kCrmChangedWhilePreparing =
    "Projekt oder Briefkopf geändert. Unterlagen erneut vorbereiten.";
inline constexpr const char* kCrmChangedSincePreparing = "Projekt geändert. Unterlagen erneut vorbereiten.";
inline constexpr const char* kCrmUploaded =
    "Planung, Produktliste, Bericht und verfügbare Datenblätter sind in der CRM-Projektmappe abgelegt.";

// One preparation's upload entries and the revisions they belong to.
struct CrmPreparedDocuments {
    std::shared_ptr<const Json> entries;
    std::int64_t editRevision = 0;
    // The controller's data revision (raised when the store's data are
    // replaced as a whole).
    std::int64_t dataRevision = 0;
};

using CrmPreparationDone = std::function<void(std::optional<CrmPreparedDocuments>, std::exception_ptr)>;

// Main thread; done runs exactly once, on the dispatcher's thread (or at
// once for a refusal before anything started).
void prepareCrmDocumentSet(WorkspaceController& controller, CrmPreparationDone done,
                           DatasheetClientFactory datasheetClients = createDatasheetHttpClient);

// Throws kCrmChangedSincePreparing unless documents are prepared and the
// controller's revisions are still theirs.
void requireCrmDocumentsCurrent(const WorkspaceController& controller,
                                const std::optional<CrmPreparedDocuments>& prepared);

}  // namespace vantero
