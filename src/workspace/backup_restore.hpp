#pragma once
// Restoring a verified backup into the open store: prepared in a store held
// in memory, then copied over in one transaction after a safety backup.
// Nothing in the open store changes before that copy, and a failure of the
// copy rolls it back.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "workspace/backup_verify.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr const char* kRestoreForeignCompany = "Sicherung gehört zu einem anderen Kundenbetrieb.";
inline constexpr const char* kRestoredStatus =
    "Sicherung wiederhergestellt. Neuere signierte Gerätesperren bleiben erhalten.";

// What the controller takes over once the store holds the restored content.
struct RestoredState {
    Json project;
    std::string projectId;
    Json catalog;
    Json companyProfile;
    std::string status;
    std::filesystem::path safetyBackup;
    // Old backups that could not be pruned while the safety backup was made.
    std::optional<std::string> pruneError;
};

// The workspace controller's side of a restore.
class RestoreTarget {
public:
    virtual ~RestoreTarget() = default;
    virtual const ProjectStore& openStore() const = 0;
    virtual std::string activeCompanyId() const = 0;
    virtual std::string activeCompanyName() const = 0;
    // Used when the backup holds no reportInstaller.
    virtual Json defaultCompanyProfile() const = 0;
    virtual std::filesystem::path companyFolder() const = 0;
    // Base64 of the Ed25519 key that verifies the catalog receipts.
    virtual std::string publisherKey() const = 0;
    // resolveBackupFolder of the open store.
    virtual std::filesystem::path backupFolder() const = 0;
    virtual const ProjectDocumentService& documents() const = 0;
    // awaitPendingSave, then finishBackups; a failed save's error passes on.
    virtual void settleBeforeRestore() = 0;
    // The electrical selection re-applied against the catalog (never fails).
    virtual Json applyCatalogToProject(Json project, const Json& catalog) const = 0;
    // Runs after the commit and must not fail: cancel the pending save
    // timer; take project, project id, catalog and company profile; raise
    // companyRevision, editRevision and calculationRevision; drop lastResult
    // and the variant comparison rows; clear the roof cache and the screen
    // states; set the status; notify.
    virtual void adoptRestoredState(RestoredState state) = 0;
};

enum class RestoreStep {
    CheckCompany,
    Settle,
    LoadReceipt,
    OpenStaging,
    LoadTables,
    ApplyReceipt,
    LoadCatalog,
    LoadProject,
    CompanyProfile,
    PrepareProject,
    CarrySettings,
    SafetyBackup,
    CopyTable,  // detail: the table about to be written into the open store
};

// Test hook: runs at the start of every step.
using RestoreHook = std::function<void(RestoreStep step, std::string_view detail)>;

void restoreBackup(RestoreTarget& target, const VerifiedBackup& backup, const RestoreHook& hook = {});

// Replaces projects, products, settings and project_history of the store by
// the backup's rows, in one transaction.
void loadVerifiedTables(const VerifiedBackup& backup, const ProjectStore& store);

// Replaces the four tables of the target by those of the source, in one
// transaction on the target.
void copyStoreTables(const ProjectStore& target, const ProjectStore& source,
                     const std::function<void(std::string_view table)>& beforeTable = {});

}  // namespace vantero
