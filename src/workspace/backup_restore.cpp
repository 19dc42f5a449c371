/*
 * Builds the complete restored content in a staging store in memory and replaces the open store's
 * tables only as the last step that writes to it. restoreBackup loads the verified rows into
 * staging, applies a newer catalog receipt, derives the catalog, profile and project from there,
 * and carries over the installation's own settings. The safety backup of the open store comes
 * next, then copyStoreTables moves staging across in one transaction. Only after that commit does
 * the target adopt the state collected on the way.
 */
#include "workspace/backup_restore.hpp"

#include <sqlite3.h>

#include "catalog/catalog_receipts.hpp"
#include "catalog/catalog_update_apply.hpp"
#include "document/clock.hpp"
#include "workspace/backups.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

// Written into the open store in this order.
constexpr const char* kRestoredTables[] = {"projects", "products", "settings", "project_history"};
// Belong to the installation, not to the company's data.
constexpr const char* kInstallationSettings[] = {"backupDirectory", "autoBackup"};
// Removed from staging, so after the copy the open store has neither key, whatever the backup
// held.
constexpr const char* kClearedSettings[] = {"lastAutoBackup", "pendingProjectSave"};

// Quotes an SQL identifier; an inner quote is doubled so it cannot end the name early: a"b becomes
// "a""b".
std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

// A prepared statement over the raw handle, for binding typed values.
class RawStatement {
public:
    RawStatement(sqlite3* db, const std::string& sql) : db_(db) {
        // When preparing fails, SQLite leaves stmt_ null, so nothing leaks although the destructor
        // does not run after a throwing constructor.
        checkSqlite(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr));
    }
    ~RawStatement() { sqlite3_finalize(stmt_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        checkSqlite(db_, rc);
        return false;
    }
    void insert(const std::vector<SqlValue>& values) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset;
        // clearing also keeps values of the previous row out of this one.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        for (std::size_t k = 0; k < values.size(); ++k) {
            // SQL parameters count from 1, so values[0] goes to the first question mark.
            checkSqlite(db_, bindSqlValue(stmt_, static_cast<int>(k + 1), values[k]));
        }
        step();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Column names and marks are built in step, so bound values must follow the order of the columns:
// settings with key and value gives INSERT INTO "settings"("key","value") VALUES(?,?).
std::string insertSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "INSERT INTO " + quotedName(table) + "(";
    std::string marks;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k > 0) {
            sql += ',';
            marks += ',';
        }
        sql += quotedName(columns[k]);
        marks += '?';
    }
    return sql + ") VALUES(" + marks + ")";
}

void replaceRows(sqlite3* db, const std::string& name, const BackupTable& table) {
    execSql(db, ("DELETE FROM " + quotedName(name)).c_str());
    // The old rows are already gone here, so an empty backup table leaves an empty table.
    if (table.rows.empty()) return;
    RawStatement insert(db, insertSql(name, table.columns));
    for (const auto& row : table.rows) insert.insert(row);
}

// Names other than the first three fall through to the history, so callers must pass a name from
// kRestoredTables.
const BackupTable& tableNamed(const VerifiedBackup& backup, std::string_view name) {
    if (name == "projects") return backup.projects;
    if (name == "products") return backup.products;
    if (name == "settings") return backup.settings;
    return backup.history;
}

}  // namespace

void loadVerifiedTables(const VerifiedBackup& backup, const ProjectStore& store) {
    sqlite3* db = store.connection();
    WriteTransaction transaction(db);
    for (const char* name : kRestoredTables) {
        replaceRows(db, name, tableNamed(backup, name));
    }
    transaction.commit();
}

void copyStoreTables(const ProjectStore& target, const ProjectStore& source,
                     const std::function<void(std::string_view table)>& beforeTable) {
    sqlite3* to = target.connection();
    sqlite3* from = source.connection();
    WriteTransaction transaction(to);
    for (const char* name : kRestoredTables) {
        // Runs inside the transaction and before the delete, so an exception from the callback
        // also undoes the tables already replaced.
        if (beforeTable) beforeTable(name);
        execSql(to, ("DELETE FROM " + quotedName(name)).c_str());
        // The column list is taken from the source at run time, so the target must have columns of
        // the same names; their order may differ because the insert names them.
        RawStatement select(from, "SELECT * FROM " + quotedName(name));
        const int width = sqlite3_column_count(select.get());
        std::vector<std::string> columns;
        for (int c = 0; c < width; ++c) columns.emplace_back(sqlite3_column_name(select.get(), c));
        RawStatement insert(to, insertSql(name, columns));
        std::vector<SqlValue> row(static_cast<std::size_t>(width));
        // Rows pass one at a time through a single reused buffer, so a long history is never held
        // twice in full.
        while (select.step()) {
            for (int c = 0; c < width; ++c) row[static_cast<std::size_t>(c)] = readSqlValue(select.get(), c);
            insert.insert(row);
        }
    }
    transaction.commit();
}

void restoreBackup(RestoreTarget& target, const VerifiedBackup& backup, const RestoreHook& hook) {
    const auto step = [&](RestoreStep s, std::string_view detail = {}) {
        if (hook) hook(s, detail);
    };
    step(RestoreStep::CheckCompany);
    // Comes before settling, so a backup of another company is refused before any pending work is
    // touched.
    requireCondition(verifiedCompanyId(backup) == target.activeCompanyId(), kRestoreForeignCompany);

    step(RestoreStep::Settle);
    // Pending saves must land first, otherwise the safety backup below would miss the latest
    // edits.
    target.settleBeforeRestore();

    const ProjectStore& open = target.openStore();
    step(RestoreStep::LoadReceipt);
    const std::optional<VerifiedCatalogUpdate> receipt =
        loadNewestCatalogReceipt(target.companyFolder(), open, target.publisherKey());

    RestoredState state;
    {
        step(RestoreStep::OpenStaging);
        ProjectStore staging = openProjectStore(kInMemoryStorePath);

        step(RestoreStep::LoadTables);
        loadVerifiedTables(backup, staging);

        step(RestoreStep::ApplyReceipt);
        // A backup that already holds a later release keeps it.
        if (receipt && isNewerCatalogUpdate(staging, receipt->payload, true)) {
            // Applied to staging before the catalog is read, so both the snapshot and the copied
            // tables contain the update.
            applySignedCatalogUpdate(staging, *receipt, true);
        }

        step(RestoreStep::LoadCatalog);
        state.catalog = loadCatalogSnapshot(staging, target.activeCompanyName());

        step(RestoreStep::LoadProject);
        const std::optional<std::string> currentId = readSetting(staging, "currentProject");
        std::optional<Json> stored;
        if (currentId) stored = loadStoredProject(staging, *currentId);

        step(RestoreStep::CompanyProfile);
        const std::optional<std::string> installer = readSetting(staging, "reportInstaller");
        Json profile = target.defaultCompanyProfile();
        if (installer) {
            profile = parseJson(*installer);
            checkImportedJson(profile);
        }
        // The default profile passes the same validation as a stored one.
        state.companyProfile = validateCompanyProfile(profile);

        step(RestoreStep::PrepareProject);
        const ProjectDocumentService& documents = target.documents();
        Json project = stored ? documents.openProjectDocument(*stored) : documents.createProjectDocument();
        // Overwrites the installer saved within the project, so project and restored company
        // profile agree.
        project["installer"] = state.companyProfile;
        state.project = target.applyCatalogToProject(std::move(project), state.catalog);
        // Without a currentProject setting the new document gets a fresh id; otherwise the stored
        // id is kept.
        state.projectId = currentId ? *currentId : newShortId();

        step(RestoreStep::CarrySettings);
        // The copy replaces the whole settings table, so the open store's values must be put into
        // staging first. A key the open store lacks is deleted there too, or the backup's value
        // would slip in.
        for (const char* key : kInstallationSettings) {
            if (const auto value = readSetting(open, key)) {
                writeSetting(staging, key, *value);
            } else {
                deleteSetting(staging, key);
            }
        }
        for (const char* key : kClearedSettings) deleteSetting(staging, key);

        step(RestoreStep::SafetyBackup);
        BackupOptions options;
        // The file being restored must outlive its own restore.
        options.keep = {backup.file};
        // Must read the open store before the copy below overwrites it. Trouble with pruning old
        // backups comes back as pruneError and does not stop the restore.
        const BackupOutcome safety =
            createManualBackup(open, target.backupFolder(), kBackupReasonBeforeRestore, options);
        state.safetyBackup = safety.file;
        state.pruneError = safety.pruneError;

        copyStoreTables(open, staging, [&](std::string_view table) { step(RestoreStep::CopyTable, table); });
    }

    state.status = kRestoredStatus;
    // Runs after staging has gone out of scope; the state holds its own values and needs nothing
    // from it.
    target.adoptRestoredState(std::move(state));
}

}  // namespace vantero
