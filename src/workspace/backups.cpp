/*
 * Copies a SQLite database into a backup folder, checks the copy, records it in a manifest and
 * then removes surplus older pairs of copy and manifest. The backupStoreFile overloads open their
 * own connection and createManualBackup lends the store's; both routes end in createBackupFile,
 * which hands the folder on to pruneBackupFolder. The manifest is written only after the integrity
 * check has passed, and pruning touches only files that have one. Age is read from the UTC time in
 * the file name, not from the file system. Failures up to the manifest are thrown, while a pruning
 * failure is returned as text beside the finished backup.
 */
#include "workspace/backups.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "document/clock.hpp"
#include "document/json.hpp"
#include "workspace/files.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

// createBackupFile refuses a reason that is not listed here, so a new reason constant needs an
// entry and a larger array size. The size must match the entries exactly: a spare slot would hold
// a null pointer, which isBackupReason would compare as text.
constexpr std::array<const char*, 8> kReasons = {
    kBackupReasonAutomatic,          kBackupReasonManual,
    kBackupReasonBeforeRestore,      kBackupReasonBeforeProgramUpdate,
    kBackupReasonBeforeCatalogUpdate, kBackupReasonManufacturerAddition,
    kBackupReasonSupplierPrices,     kBackupReasonBeforeMountingReturn,
};

// A backup on its way out: renamed first, so the pair never falls apart
// while its manifest is removed.
constexpr const char* kRemovalSuffix = ".entfernen";

bool existsQuietly(const fs::path& file) {
    std::error_code error;
    return fs::exists(file, error);
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// equivalent() compares the files themselves, so a relative path or a link to the same file
// matches. When it reports an error or a difference, the normalised texts decide: "a/./b.sqlite"
// equals "a/b.sqlite".
bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    return a.lexically_normal() == b.lexically_normal();
}

bool isKept(const fs::path& file, const std::vector<fs::path>& keep) {
    return std::any_of(keep.begin(), keep.end(), [&](const fs::path& k) { return samePath(file, k); });
}

// The manifest of an older backup says it is one of ours; unreadable or
// undecodable manifests leave the file alone.
bool hasOwnManifest(const fs::path& backup) {
    const fs::path manifest = backupManifestPath(backup);
    if (!existsQuietly(manifest)) return false;
    Json value;
    try {
        value = parseJson(readTextFile(manifest));
        checkImportedJson(value);
    } catch (const fs::filesystem_error&) {
        return false;
    } catch (const FormatError&) {
        return false;
    }
    return value.is_object() && textIs(jsonAt(value, "format"), kBackupManifestFormat);
}

// Once parked, "X.sqlite.entfernen" no longer matches listBackupFiles. If the manifest cannot be
// removed, the rename is reversed and the error passed on, so the pair is still listed. If only
// the last removal fails, the parked file waits for sweepParkedFiles.
void removeBackupPair(const fs::path& backup) {
    fs::path parked = backup;
    parked += kRemovalSuffix;
    fs::rename(backup, parked);
    try {
        fs::remove(backupManifestPath(backup));
    } catch (...) {
        std::error_code ignored;
        fs::rename(parked, backup, ignored);
        throw;
    }
    fs::remove(parked);
}

// Leftovers of a removal that could not finish last time.
void sweepParkedFiles(const fs::path& folder) {
    std::error_code error;
    // The error code variants end the sweep silently when the folder is missing or a step fails,
    // so leftovers alone do not stop pruning.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string suffix = std::string(".sqlite") + kRemovalSuffix;
        // The length is tested first because the subtraction below would wrap around for a name
        // shorter than the suffix.
        if (name.rfind("Vantero-", 0) == 0 && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            removeQuietly(it->path());
        }
    }
}

// Damage shows in two ways: the check runs and reports something other than "ok", or SQLite
// refuses the file as corrupt or as no database. Both become kBackupDamaged; other SQLite errors
// pass unchanged.
void checkFreshCopy(const fs::path& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    try {
        // sqlite3_open_v2 can hand back a handle even when it fails, so its result is checked
        // inside the try, where each way out closes the handle.
        checkSqlite(db, rc);
        Statement st(db, "PRAGMA integrity_check");
        // A sound database gives a single row "ok"; a damaged one gives descriptions of its
        // problems, so the first row is enough.
        const bool ok = st.step() && st.text(0) == "ok";
        if (!ok) throw FormatError(kBackupDamaged);
    } catch (const SqliteError& error) {
        sqlite3_close_v2(db);
        if (error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB) throw FormatError(kBackupDamaged);
        throw;
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

std::string manifestText(std::string_view reason, const std::string& sha256) {
    Json manifest = Json::object();
    manifest["format"] = kBackupManifestFormat;
    manifest["createdAt"] = utcNowIso();
    manifest["reason"] = std::string(reason);
    manifest["sha256"] = sha256;
    return writeJson(manifest);
}

}  // namespace

bool isBackupReason(std::string_view reason) {
    return std::any_of(kReasons.begin(), kReasons.end(), [&](const char* r) { return reason == r; });
}

std::string backupFileName(std::int64_t utcMicros, std::string_view reason) {
    std::string time = formatUtcInstant(utcMicros);  // ...SS.mmmZ
    // The remainder is negative for instants before 1970; adding 1000 and reducing again brings it
    // into 0 to 999, so -1 becomes 999.
    const std::int64_t micros = ((utcMicros % 1000) + 1000) % 1000;
    if (micros != 0) {
        // Adding 1000 keeps leading zeros: 7 gives "1007", then "007", and "05.123Z" becomes
        // "05.123007Z".
        const std::string extra = std::to_string(1000 + micros).substr(1);
        time.insert(time.size() - 1, extra);
    }
    // Windows does not allow colons in file names.
    std::replace(time.begin(), time.end(), ':', '-');
    std::string name = "Vantero-";
    name += time;
    name += '-';
    name += reason;
    name += ".sqlite";
    return name;
}

fs::path backupManifestPath(const fs::path& backupFile) {
    fs::path manifest = backupFile;
    manifest += ".json";
    return manifest;
}

fs::path resolveBackupFolder(const ProjectStore& store, const fs::path& companyFolder, std::string_view companyId) {
    const auto chosen = readSetting(store, "backupDirectory");
    if (chosen && !chosen->empty()) {
        // Appending an absolute path would replace the chosen folder, so the id is checked before
        // it becomes a path segment.
        if (!isSafeCompanyId(companyId)) throw FormatError("Firmenkennung ist kein gültiger Ordnername.");
        return fs::path(*chosen) / std::string(companyId);
    }
    return companyFolder / "backups";
}

std::vector<fs::path> listBackupFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        if (name.rfind("Vantero-", 0) != 0) continue;
        // The ending keeps out manifests (".sqlite.json") and parked files (".sqlite.entfernen"),
        // which share the "Vantero-" prefix.
        if (path.size() < 7 || path.compare(path.size() - 7, 7, ".sqlite") != 0) continue;
        files.push_back(entry.path());
    }
    // Folder and prefix are the same for all entries, so the time in the name decides.
    // pruneBackupFolder relies on this descending order.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.string() > b.string(); });
    return files;
}

std::optional<std::string> pruneBackupFolder(const fs::path& folder, const std::vector<fs::path>& keep) {
    try {
        sweepParkedFiles(folder);
        const std::vector<fs::path> files = listBackupFiles(folder);
        // With 32 files, only indexes 30 and 31 are candidates. One that must stay is skipped
        // without removing a newer file in its place, so more than kBackupsKept can remain. The
        // first failure ends the loop and leaves the rest for a later run.
        for (std::size_t k = kBackupsKept; k < files.size(); ++k) {
            if (isKept(files[k], keep)) continue;
            if (!hasOwnManifest(files[k])) continue;
            removeBackupPair(files[k]);
        }
    } catch (const std::exception& error) {
        return std::string("Ältere Sicherungen konnten nicht entfernt werden: ") + error.what();
    }
    return std::nullopt;
}

BackupOutcome createBackupFile(sqlite3* connection, const fs::path& folder, std::string_view reason,
                               const BackupOptions& options) {
    if (!isBackupReason(reason)) throw std::invalid_argument("createBackupFile: unknown reason");
    fs::create_directories(folder);
    const fs::path file = folder / backupFileName(activeClock().nowMicros(), reason);
    const fs::path manifest = backupManifestPath(file);
    // This has to come before the try: its handler deletes both paths and would otherwise remove
    // an earlier backup of the same name.
    if (existsQuietly(file) || existsQuietly(manifest)) throw FormatError(kBackupExists);

    try {
        // VACUUM INTO fails while the connection has a transaction open, so callers must finish
        // theirs first.
        Statement vacuum(connection, "VACUUM INTO ?");
        vacuum.bind(1, file.string()).run();
        if (options.afterCopy) options.afterCopy(file);
        // A copy of exactly kBackupMaxBytes passes. The size is tested before the integrity check
        // and the checksum, which are wasted work on a refused copy.
        if (fs::file_size(file) > kBackupMaxBytes) throw FormatError(kBackupTooLarge);
        checkFreshCopy(file);
        writeTextFile(manifest, manifestText(reason, fileSha256(file)));
    } catch (...) {
        removeQuietly(manifest);
        removeQuietly(file);
        throw;
    }

    std::vector<fs::path> keep = options.keep;
    // After the clock has been set back, the new file can sort behind the newest 30; without this
    // entry it could be pruned at once.
    keep.push_back(file);
    BackupOutcome outcome;
    outcome.file = file;
    outcome.pruneError = pruneBackupFolder(folder, keep);
    return outcome;
}

BackupOutcome createManualBackup(const ProjectStore& store, const fs::path& folder, std::string_view reason,
                                 const BackupOptions& options) {
    if (!store.isOpen()) throw FormatError(kNoStoreForBackup);
    if (reason == kBackupReasonAutomatic) throw std::invalid_argument("createManualBackup: automatic reason");
    return createBackupFile(store.connection(), folder, reason, options);
}

BackupOutcome backupStoreFile(const fs::path& storeFile, const fs::path& folder, const BackupOptions& options) {
    return backupStoreFile(storeFile, folder, kBackupReasonAutomatic, options);
}

BackupOutcome backupStoreFile(const fs::path& storeFile, const fs::path& folder, std::string_view reason,
                              const BackupOptions& options) {
    sqlite3* db = nullptr;
    // Read-only is enough, since VACUUM INTO writes only the new file. NOMUTEX means that no two
    // threads may use this connection at the same time.
    const int rc = sqlite3_open_v2(storeFile.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        checkSqlite(db, rc);
        sqlite3_extended_result_codes(db, 1);
        execSql(db, "PRAGMA busy_timeout=5000");
        BackupOutcome outcome = createBackupFile(db, folder, reason, options);
        const int closed = sqlite3_close(db);
        db = nullptr;
        if (closed != SQLITE_OK) throw SqliteError(closed, sqlite3_errstr(closed));
        return outcome;
    } catch (...) {
        if (db != nullptr) sqlite3_close_v2(db);
        throw;
    }
}

}  // namespace vantero
