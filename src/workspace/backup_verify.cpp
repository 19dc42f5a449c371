/*
 * Checks a backup in a fixed order, from the cheap file checks to the content, and returns the
 * rows it read, so a restore need not open the file again. The file is hashed first, then read
 * through a read-only connection that closes before the documents are examined. Company, catalog,
 * projects, versions and profile are then judged from the rows in memory. A second hash at the end
 * must equal the first, which ties the returned rows to the content that was checked. The first
 * broken rule ends the work with an exception.
 */
#include "workspace/backup_verify.hpp"

#include <sqlite3.h>

#include <map>
#include <set>
#include <system_error>

#include "document/catalog_file.hpp"
#include "workspace/backups.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/files.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

struct TableRule {
    const char* name;
    // Serves both as the SELECT list and, split at the commas, as the column names, so it must
    // hold no spaces. Its order fixes the positions in each row: "key,value" puts the key in
    // row[0], which the company checks rely on.
    const char* columns;
    std::int64_t limit;
};

// The order must match the array of table pointers in verifyBackupFile, which pairs the two by
// index.
constexpr TableRule kTables[] = {
    {"products", "id,name,content", kBackupProductRows},
    {"projects", "id,name,updated,content", kBackupProjectRows},
    {"settings", "key,value", kBackupSettingRows},
    {"project_history", "id,project_id,name,created,reason,content", kBackupHistoryRows},
};

// Percent-encodes each byte outside the plain set. A '?' or '#' in a file name would otherwise end
// the path part of the URI; '?' (0x3F) becomes %3F and a space (0x20) becomes %20.
std::string fileUri(const fs::path& file) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // The unsigned type keeps bytes from 0x80 up positive, so the shift below gives an index from
    // 0 to 15.
    for (const unsigned char c : file.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '.' || c == '_' || c == '-' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    // Our backups are written in rollback mode, so no WAL file beside one
    // takes part in what is read; a live store in WAL mode reads its last
    // committed state.
    uri += "?mode=ro";
    return uri;
}

// A read-only connection to an untrusted file, closed in every case.
class UntrustedDatabase {
public:
    explicit UntrustedDatabase(const fs::path& file) {
        const int rc = sqlite3_open_v2(fileUri(file).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            const SqliteError error(db_ != nullptr ? sqlite3_extended_errcode(db_) : rc,
                                    db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
            // SQLite usually hands out a handle even when opening fails, and the destructor does
            // not run after a throwing constructor, so it is closed here, after its message was
            // read.
            sqlite3_close_v2(db_);
            throw error;
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        // The schema comes from the file, so its views and triggers may not call functions that
        // SQLite does not mark as innocuous.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        execSql(db_, "PRAGMA trusted_schema=OFF");
    }
    ~UntrustedDatabase() { sqlite3_close_v2(db_); }
    UntrustedDatabase(const UntrustedDatabase&) = delete;
    UntrustedDatabase& operator=(const UntrustedDatabase&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

std::vector<std::string> splitColumns(const char* columns) {
    std::vector<std::string> out;
    std::string current;
    for (const char* p = columns; *p != '\0'; ++p) {
        if (*p == ',') {
            out.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    // The last name has no comma after it and is added here.
    out.push_back(current);
    return out;
}

// Step 7 for one table; false when an optional table is missing.
bool readTable(sqlite3* db, const TableRule& rule, BackupTable& table) {
    table.name = rule.name;
    table.columns = splitColumns(rule.columns);
    std::vector<std::string> types;
    {
        // Looking up the type as well as the name rejects a view that poses as a table.
        Statement st(db, "SELECT type FROM sqlite_master WHERE name=?");
        st.bind(1, rule.name);
        while (st.step()) types.push_back(st.isNull(0) ? std::string() : st.text(0));
    }
    const std::string name = rule.name;
    // Only the history may be missing; another absent table leaves types empty and fails the next
    // check.
    if (name == "project_history" && types.empty()) return false;
    requireCondition(types.size() == 1 && types[0] == "table",
                     "Sicherung enthält keine gültige Tabelle " + name + ".");
    {
        Statement count(db, "SELECT COUNT(*) AS n FROM " + name);
        count.step();
        // Counted before any row is loaded, so an oversized table never fills memory. The limit
        // itself is allowed: 5000 products pass, 5001 fail.
        requireCondition(count.int64(0) <= rule.limit, kBackupTooManyRows);
    }
    // Read raw, keeping every value's own type for the copy.
    sqlite3_stmt* raw = nullptr;
    // Both names come from the constants in kTables, never from the file, so they can be joined
    // into the SQL unquoted.
    const std::string sql = std::string("SELECT ") + rule.columns + " FROM " + name;
    checkSqlite(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr));
    try {
        const int width = static_cast<int>(table.columns.size());
        for (;;) {
            const int rc = sqlite3_step(raw);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) checkSqlite(db, rc);
            std::vector<SqlValue> row;
            row.reserve(table.columns.size());
            for (int c = 0; c < width; ++c) row.push_back(readSqlValue(raw, c));
            table.rows.push_back(std::move(row));
        }
    } catch (...) {
        // The raw statement has no owning object, so it is finalized both here and after the loop;
        // an open one would keep the connection alive.
        sqlite3_finalize(raw);
        throw;
    }
    sqlite3_finalize(raw);
    return true;
}

Json decodeText(const SqlValue& value) {
    Json decoded = parseJson(sqlValueText(value));
    checkImportedJson(decoded);
    return decoded;
}

std::size_t columnIndex(const BackupTable& table, const char* column) {
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
        if (table.columns[k] == column) return k;
    }
    // Column names are fixed in this code, so an unknown one is a programming error and not a
    // broken backup.
    throw std::logic_error("unknown backup column");
}

}  // namespace

std::string verifiedCompanyId(const VerifiedBackup& backup) {
    for (const auto& row : backup.settings.rows) {
        // The key must be stored as text to match; the first such row counts.
        if (std::holds_alternative<std::string>(row[0]) && std::get<std::string>(row[0]) == "companyId") {
            return sqlValueText(row[1]);
        }
    }
    return std::string();
}

VerifiedBackup verifyBackupFile(const fs::path& file, const ProjectDocumentService& documents,
                                const std::string& activeCompanyId, const VerifyHooks& hooks) {
    // 1. Size.
    std::error_code error;
    const bool present = fs::is_regular_file(file, error);
    const std::uintmax_t size = present ? fs::file_size(file, error) : 0;
    // Both file calls report through the error code instead of throwing, so a missing file, a
    // folder and an unreadable size all end in the same message.
    requireCondition(present && !error && size <= kBackupMaxBytes, kBackupMissingOrTooLarge);

    // 2, 3. Checksum and manifest.
    const std::string hash = fileSha256(file);
    const fs::path manifestFile = backupManifestPath(file);
    // A file without a manifest is still accepted for the remaining checks, which lets the user
    // pick a plain SQLite file.
    if (fs::exists(manifestFile)) {
        const Json manifest = parseJson(readTextFile(manifestFile));
        checkImportedJson(manifest);
        requireCondition(manifest.is_object() && textIs(jsonAt(manifest, "format"), kBackupManifestFormat) &&
                             textIs(jsonAt(manifest, "sha256"), hash),
                         kBackupChecksumMismatch);
    }

    VerifiedBackup backup;
    backup.file = file;
    {
        // 4 to 7 on the file itself.
        UntrustedDatabase db(file);
        {
            Statement integrity(db.get(), "PRAGMA integrity_check");
            requireCondition(integrity.step() && !integrity.isNull(0) && integrity.text(0) == "ok",
                             kBackupIntegrityFailed);
        }
        {
            Statement version(db.get(), "PRAGMA user_version");
            // Older schema versions pass; only a version above the program's own is refused.
            requireCondition(version.step() && version.int64(0) <= kProjectStoreVersion, kBackupFromNewerVersion);
        }
        BackupTable* tables[] = {&backup.products, &backup.projects, &backup.settings, &backup.history};
        // The return value can be dropped: a missing history leaves no rows, and other failures
        // throw.
        for (std::size_t k = 0; k < 4; ++k) readTable(db.get(), kTables[k], *tables[k]);
    }

    // 8. Company.
    std::map<std::string, SqlValue> settings;
    int companyRows = 0;
    for (const auto& row : backup.settings.rows) {
        const std::string key = sqlValueText(row[0]);
        // The map keeps only the last of several equal keys, so duplicates of companyId have to be
        // counted separately.
        if (key == "companyId") ++companyRows;
        settings[key] = row[1];
    }
    const auto setting = [&](const char* key) -> const SqlValue* {
        const auto it = settings.find(key);
        return it == settings.end() ? nullptr : &it->second;
    };
    const SqlValue* company = setting("companyId");
    // The count is tested first because company is null when no such row exists; with exactly one
    // row it can be dereferenced.
    requireCondition(companyRows == 1 && std::holds_alternative<std::string>(*company) &&
                         std::get<std::string>(*company) == activeCompanyId,
                     kBackupForeignCompany);

    // 9. Catalog.
    {
        // The rows are put together in the shape of a catalog file, so the validation for such
        // files can be used on them.
        Json catalog = emptyCatalog();
        if (const SqlValue* basis = setting("priceBasis")) catalog["priceBasis"] = sqlValueText(*basis);
        Json products = Json::array();
        const std::size_t content = columnIndex(backup.products, "content");
        for (const auto& row : backup.products.rows) products.push_back(decodeText(row[content]));
        catalog["products"] = std::move(products);
        const SqlValue* rules = setting("compatibilityRules");
        catalog["compatibilityRules"] = rules ? decodeText(*rules) : Json::array();
        validateCatalogFile(catalog);
    }

    // 10. Every project and every version opens as a project document.
    std::set<std::string> projectIds;
    {
        const std::size_t content = columnIndex(backup.projects, "content");
        for (const auto& row : backup.projects.rows) {
            // Only the exception matters here; the opened document is discarded.
            documents.openProjectDocument(parseJson(sqlValueText(row[content])));
            projectIds.insert(sqlValueText(row[columnIndex(backup.projects, "id")]));
        }
        const std::size_t versionContent = columnIndex(backup.history, "content");
        for (const auto& row : backup.history.rows) {
            documents.openProjectDocument(parseJson(sqlValueText(row[versionContent])));
        }
    }

    // 11. Company profile.
    if (const SqlValue* profile = setting("reportInstaller")) validateCompanyProfile(decodeText(*profile));

    // 12. The current project is in the file.
    if (const SqlValue* current = setting("currentProject")) {
        requireCondition(projectIds.count(sqlValueText(*current)) == 1, kBackupCurrentProjectMissing);
    }

    // 13. Nothing changed underneath.
    if (hooks.beforeRehash) hooks.beforeRehash();
    // A write between the two hashes could have mixed old and new content in the rows, so a
    // difference discards them all.
    requireCondition(fileSha256(file) == hash, kBackupChangedDuringCheck);
    return backup;
}

}  // namespace vantero
