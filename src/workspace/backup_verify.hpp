#pragma once
// Verifying a backup file (or any SQLite file the user picks) before it may
// replace the store's content: size, manifest checksum, SQLite's integrity,
// schema version, the four tables with their row limits, the company and
// every document in it. The file is only read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "workspace/sql_value.hpp"

namespace vantero {

inline constexpr std::int64_t kBackupProductRows = 5000;
inline constexpr std::int64_t kBackupProjectRows = 5000;
inline constexpr std::int64_t kBackupSettingRows = 1000;
inline constexpr std::int64_t kBackupHistoryRows = 250000;

inline constexpr const char* kBackupMissingOrTooLarge = "Sicherung fehlt oder ist größer als 256 MB.";
inline constexpr const char* kBackupChecksumMismatch = "Sicherungsprüfsumme stimmt nicht.";
inline constexpr const char* kBackupIntegrityFailed = "SQLite-Integritätsprüfung fehlgeschlagen.";
inline constexpr const char* kBackupFromNewerVersion = "Sicherung stammt aus einer neueren Programmversion.";
inline constexpr const char* kBackupTooManyRows = "Sicherung enthält zu viele Einträge.";
inline constexpr const char* kBackupForeignCompany =
    "Diese Sicherung gehört zu einem anderen Kundenbetrieb oder enthält keine eindeutige Kundenkennung.";
inline constexpr const char* kBackupCurrentProjectMissing = "Aktuelles Projekt fehlt in der Sicherung.";
inline constexpr const char* kBackupChangedDuringCheck = "Sicherungsdatei wurde während der Prüfung verändert.";

struct BackupTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<SqlValue>> rows;
};

// The rows of a verified backup file, by table.
struct VerifiedBackup {
    std::filesystem::path file;
    BackupTable products;
    BackupTable projects;
    BackupTable settings;
    BackupTable history;  // no rows when the file has no project_history
};

// The value of the settings row "companyId" ("" when there is none).
std::string verifiedCompanyId(const VerifiedBackup& backup);

struct VerifyHooks {
    // Test hook: runs after every check, before the file is hashed again.
    std::function<void()> beforeRehash;
};

// Fails with the first broken rule; SQLite's and the JSON reader's errors
// pass on with their own text.
VerifiedBackup verifyBackupFile(const std::filesystem::path& file, const ProjectDocumentService& documents,
                                const std::string& activeCompanyId, const VerifyHooks& hooks = {});

}  // namespace vantero
