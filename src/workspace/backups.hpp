#pragma once
// Backups of the project store: a compacted copy written by "VACUUM INTO"
// beside a small manifest with its checksum, checked by SQLite after
// writing and pruned to the newest 30 per folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/project_store.hpp"

struct sqlite3;

namespace vantero {

inline constexpr const char* kBackupManifestFormat = "vantero.backup";
inline constexpr std::size_t kBackupsKept = 30;
// The largest file a restore accepts; a backup that would exceed it is
// refused when it is written.
inline constexpr std::uintmax_t kBackupMaxBytes = 268435456;

inline constexpr const char* kBackupReasonAutomatic = "automatisch";
inline constexpr const char* kBackupReasonManual = "manuell";
inline constexpr const char* kBackupReasonBeforeRestore = "vor-wiederherstellung";
inline constexpr const char* kBackupReasonBeforeProgramUpdate = "vor-programmupdate";
inline constexpr const char* kBackupReasonBeforeCatalogUpdate = "vor-katalogupdate";
inline constexpr const char* kBackupReasonManufacturerAddition = "hersteller-ergaenzung";
inline constexpr const char* kBackupReasonSupplierPrices = "lieferantenpreise";
inline constexpr const char* kBackupReasonBeforeMountingReturn = "vor-montagerueckgabe";

inline constexpr const char* kBackupExists = "Sicherung existiert bereits.";
inline constexpr const char* kBackupDamaged = "Sicherungsdatei beschädigt.";
inline constexpr const char* kBackupTooLarge =
    "Die Datenbank ist größer als 256 MB. Eine Sicherung dieser Größe könnte nicht wiederhergestellt werden; "
    "bitte nicht mehr benötigte Projekte löschen.";
inline constexpr const char* kNoStoreForBackup = "Kein Projektspeicher geöffnet.";

// True for the fixed reason texts above; nothing else may name a file.
bool isBackupReason(std::string_view reason);

// "Vantero-<UTC time>-<reason>.sqlite", the time as ISO-8601 with three
// fraction digits (six when the instant has microseconds), ":" as "-".
std::string backupFileName(std::int64_t utcMicros, std::string_view reason);

// "<backup file>.json".
std::filesystem::path backupManifestPath(const std::filesystem::path& backupFile);

// The setting backupDirectory + "/" + company id when set (and not empty),
// else <company data folder>/backups.
std::filesystem::path resolveBackupFolder(const ProjectStore& store, const std::filesystem::path& companyFolder,
                                          std::string_view companyId);

// Direct "Vantero-*.sqlite" files of the folder, newest first; empty when
// the folder is missing.
std::vector<std::filesystem::path> listBackupFiles(const std::filesystem::path& folder);

struct BackupOptions {
    // Files pruning must leave alone (a restore protects the file it restores).
    std::vector<std::filesystem::path> keep;
    // Test hook: runs after the copy is written, before it is checked.
    std::function<void(const std::filesystem::path&)> afterCopy;
};

struct BackupOutcome {
    std::filesystem::path file;
    // Set when old backups could not be removed; the new backup stands.
    std::optional<std::string> pruneError;
};

// Writes, checks and records a backup of the connection's database, then
// prunes the folder. A failure before the manifest is complete removes the
// new file and its manifest and passes on.
BackupOutcome createBackupFile(sqlite3* connection, const std::filesystem::path& folder, std::string_view reason,
                               const BackupOptions& options = {});

// createBackupFile on the open store's own connection; for every reason
// but "automatisch". A closed store fails with "Kein Projektspeicher
// geöffnet.".
BackupOutcome createManualBackup(const ProjectStore& store, const std::filesystem::path& folder,
                                 std::string_view reason, const BackupOptions& options = {});

// Prunes the folder down to the newest 30 (files without a vantero
// manifest are kept but counted). Returns the error that ended pruning.
std::optional<std::string> pruneBackupFolder(const std::filesystem::path& folder,
                                             const std::vector<std::filesystem::path>& keep);

// The worker part of the automatic backup: opens the store file read-only
// with a busy timeout of 5000 ms, writes an "automatisch" backup and closes
// the connection in every case.
BackupOutcome backupStoreFile(const std::filesystem::path& storeFile, const std::filesystem::path& folder,
                              const BackupOptions& options = {});
// The same with another reason, for a backup the user's action asks for
// (the mounting return's "vor-montagerueckgabe").
BackupOutcome backupStoreFile(const std::filesystem::path& storeFile, const std::filesystem::path& folder,
                              std::string_view reason, const BackupOptions& options = {});

}  // namespace vantero
