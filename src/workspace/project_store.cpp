/*
 * Opens the SQLite project database, brings its schema up to date and reads and writes settings.
 * openProjectStore sets up the connection, checks the file's version, migrates if asked and only
 * then hands the handle to a ProjectStore, which owns it from there on. Triggers keep
 * project_index in step with the projects table, so code that stores a project need not touch the
 * index. The settings functions and the integrity check get the handle through connection(), which
 * ties a store to the thread that opened it.
 */
#include "workspace/project_store.hpp"

#include <sqlite3.h>

#include "workspace/sqlite_statement.hpp"

namespace vantero {

namespace {

constexpr const char* kNewerVersion = "Datenbank stammt aus einer neueren Version.";
constexpr const char* kDamaged = "Datenbank ist beschädigt und kann nicht geöffnet werden.";

// Column list of project_index in its stored order.
constexpr const char* kIndexColumns =
    "project_id,group_id,variant_name,project_no,street,city,search_text";

// sqlite3_close_v2 also accepts a connection with unfinished statements and frees it once they are
// finalized, which suits destructors and error paths.
void closeQuietly(sqlite3* db) {
    if (db != nullptr) sqlite3_close_v2(db);
}

bool isDamage(const SqliteError& error) {
    return error.code() == SQLITE_NOTADB || error.code() == SQLITE_CORRUPT;
}

// The old index row is deleted first because project_id is the primary key and an updated project
// already has one. kIndexColumns must match the order of values in projectIndexSelectSql.
std::string indexTrigger(const char* name, const char* event) {
    std::string sql = "CREATE TRIGGER IF NOT EXISTS ";
    sql += name;
    sql += ' ';
    sql += event;
    sql += " ON projects BEGIN DELETE FROM project_index WHERE project_id=new.id; INSERT INTO project_index(";
    sql += kIndexColumns;
    sql += ") ";
    sql += projectIndexSelectSql("new");
    sql += "; END";
    return sql;
}

// Runs on current stores too, so each statement uses IF NOT EXISTS. For that reason a changed
// table or trigger text does not reach a store that already has the object.
void createSchemaObjects(sqlite3* db) {
    execSql(db,
            "CREATE TABLE IF NOT EXISTS projects(id TEXT PRIMARY KEY,name TEXT NOT NULL,"
            "updated TEXT NOT NULL,content TEXT NOT NULL)");
    execSql(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY,value TEXT NOT NULL)");
    execSql(db,
            "CREATE TABLE IF NOT EXISTS products(id TEXT PRIMARY KEY,name TEXT NOT NULL,"
            "content TEXT NOT NULL)");
    // With 5000 products a new id aborts, while an id already present passes, so an upsert still
    // works in a full catalog.
    execSql(db,
            "CREATE TRIGGER IF NOT EXISTS products_capacity BEFORE INSERT ON products "
            "WHEN NOT EXISTS(SELECT 1 FROM products WHERE id=new.id) "
            "AND (SELECT COUNT(*) FROM products)>=5000 "
            "BEGIN SELECT RAISE(ABORT,'catalog_capacity'); END");
    execSql(db,
            "CREATE TABLE IF NOT EXISTS project_history(id INTEGER PRIMARY KEY AUTOINCREMENT,"
            "project_id TEXT NOT NULL,name TEXT NOT NULL,created TEXT NOT NULL,"
            "reason TEXT NOT NULL,content TEXT NOT NULL)");
    execSql(db, "CREATE INDEX IF NOT EXISTS project_history_lookup ON project_history(project_id,id)");
    execSql(db, "CREATE INDEX IF NOT EXISTS projects_updated ON projects(updated DESC,id)");
    // The cascade takes effect only with foreign_keys=ON, which SQLite keeps per connection and
    // openProjectStore sets.
    execSql(db,
            "CREATE TABLE IF NOT EXISTS project_index("
            "project_id TEXT PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,"
            "group_id TEXT NOT NULL,variant_name TEXT,project_no TEXT NOT NULL,"
            "street TEXT NOT NULL,city TEXT NOT NULL,search_text TEXT NOT NULL)");
    execSql(db, "CREATE INDEX IF NOT EXISTS project_group_lookup ON project_index(group_id)");
    execSql(db, indexTrigger("projects_index_insert", "AFTER INSERT").c_str());
    execSql(db, indexTrigger("projects_index_update", "AFTER UPDATE OF content,name").c_str());
}

// Indexes projects stored before the triggers existed. OR REPLACE lets it run over rows that are
// already there.
void backfillIndex(sqlite3* db) {
    std::string sql = "INSERT OR REPLACE INTO project_index(";
    sql += kIndexColumns;
    sql += ") ";
    sql += projectIndexSelectSql("projects");
    execSql(db, sql.c_str());
}

// SQLite reports 0 for a new file, so a fresh database takes the same path as an old one.
std::int64_t readUserVersion(sqlite3* db) {
    Statement st(db, "PRAGMA user_version");
    return st.step() ? st.int64(0) : 0;
}

void migrate(sqlite3* db, std::int64_t version) {
    // Takes the write lock at once, so no other connection can write between the steps. Schema,
    // backfill and version number are committed together or not at all.
    execSql(db, "BEGIN IMMEDIATE");
    try {
        createSchemaObjects(db);
        if (version < kProjectStoreVersion) backfillIndex(db);
        // Writing the same version again would still change the file; a
        // current store that lacks nothing stays byte-identical.
        if (version != kProjectStoreVersion) execSql(db, "PRAGMA user_version=3");
        execSql(db, "COMMIT");
    } catch (...) {
        // The result is ignored so that the first error is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace

std::string projectIndexSelectSql(std::string_view rowAlias) {
    // Only the two fixed aliases are meaningful; nothing from outside may
    // reach this text.
    if (rowAlias != "new" && rowAlias != "projects") {
        throw std::invalid_argument("projectIndexSelectSql: unknown row alias");
    }
    const std::string a(rowAlias);
    auto extract = [&](const char* jsonPath) {
        return "json_extract(" + a + ".content,'" + jsonPath + "')";
    };
    // The index columns are NOT NULL, so missing JSON fields become empty text. The variant name
    // may stay null in its own column.
    const std::string projectNo = "coalesce(" + extract("$.meta.projectNo") + ",'')";
    const std::string street = "coalesce(" + extract("$.meta.customerStreet") + ",'')";
    const std::string city = "coalesce(" + extract("$.meta.customerCity") + ",'')";
    const std::string variantName = extract("$.variant.name");
    std::string sql = "SELECT " + a + ".id,";
    // A project without a group forms its own: id "p1" with no groupId gets group "p1".
    sql += "coalesce(" + extract("$.variant.groupId") + "," + a + ".id),";
    sql += variantName + ",";
    sql += projectNo + "," + street + "," + city + ",";
    // SQLite's built-in lower() folds only ASCII, so the umlauts are replaced first: "MÜLLER"
    // becomes "MüLLER", then "müller". A null variant name needs coalesce here, because one null
    // operand would make the whole text null.
    sql += "lower(replace(replace(replace(" + a + ".name||' '||" + projectNo + "||' '||" + street + "||' '||" +
           city + "||' '||coalesce(" + variantName + ",''),'Ä','ä'),'Ö','ö'),'Ü','ü'))";
    // Inside a trigger, new is a row and not a table, so that form has no FROM and yields exactly
    // one row.
    if (rowAlias == "projects") sql += " FROM projects";
    return sql;
}

ProjectStore::~ProjectStore() { closeQuietly(db_); }

ProjectStore::ProjectStore(ProjectStore&& other) noexcept
    : path_(std::move(other.path_)), db_(other.db_), owner_(other.owner_) {
    other.db_ = nullptr;
}

ProjectStore& ProjectStore::operator=(ProjectStore&& other) noexcept {
    // Without this test a self-assignment would close the very handle it keeps.
    if (this != &other) {
        closeQuietly(db_);
        path_ = std::move(other.path_);
        db_ = other.db_;
        // The owner moves along unchanged: moving a store to another thread does not make it
        // usable there.
        owner_ = other.owner_;
        other.db_ = nullptr;
    }
    return *this;
}

sqlite3* ProjectStore::connection() const {
    if (db_ == nullptr) throw std::logic_error("Projektspeicher ist nicht geöffnet.");
    // The connection is opened with SQLITE_OPEN_NOMUTEX, so SQLite does not serialize calls on it.
    if (owner_ != std::this_thread::get_id()) {
        throw std::logic_error("Projektspeicher gehört einem anderen Thread.");
    }
    return db_;
}

ProjectStore openProjectStore(const std::string& path, bool createSchema) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can return a handle even when opening fails. The message belongs to that handle,
        // so it is read before closing.
        const SqliteError error(db != nullptr ? sqlite3_extended_errcode(db) : rc,
                                db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        closeQuietly(db);
        throw error;
    }
    try {
        sqlite3_extended_result_codes(db, 1);
        // synchronous=FULL: a commit is on disk before it is reported.
        execSql(db, "PRAGMA foreign_keys=ON; PRAGMA busy_timeout=3000; PRAGMA synchronous=FULL");
        const std::int64_t version = readUserVersion(db);
        // Checked before migrate, so a store from a newer version gets no schema changes.
        if (version > kProjectStoreVersion) throw ProjectStoreError(kNewerVersion);
        if (createSchema) {
            migrate(db, version);
            // In-memory databases do not support WAL. The mode cannot be changed to WAL inside a
            // transaction, so this follows the commit in migrate.
            if (path != kInMemoryStorePath) {
                Statement wal(db, "PRAGMA journal_mode=WAL");
                wal.run();
            }
        }
    } catch (const SqliteError& error) {
        closeQuietly(db);
        if (isDamage(error)) throw ProjectStoreError(kDamaged);
        throw;
    } catch (...) {
        closeQuietly(db);
        throw;
    }
    // From here the store closes the handle; up to this point the catch blocks did.
    ProjectStore store;
    store.path_ = path;
    store.db_ = db;
    store.owner_ = std::this_thread::get_id();
    return store;
}

void closeProjectStore(ProjectStore& store) {
    if (store.db_ == nullptr) return;
    // Unlike the destructor, this uses sqlite3_close, which refuses with SQLITE_BUSY while
    // statements are still open.
    const int rc = sqlite3_close(store.db_);
    if (rc != SQLITE_OK) checkSqlite(store.db_, rc);
    store.db_ = nullptr;
}

std::optional<std::string> readSetting(const ProjectStore& store, std::string_view key) {
    Statement st(store.connection(), "SELECT value FROM settings WHERE key=?");
    st.bind(1, key);
    if (!st.step()) return std::nullopt;
    return st.text(0);
}

void writeSetting(const ProjectStore& store, std::string_view key, std::string_view value) {
    // The final WHERE skips the update when the value is the same, so repeated writes leave the
    // row untouched.
    Statement st(store.connection(),
                 "INSERT INTO settings(key,value) VALUES(?,?) "
                 "ON CONFLICT(key) DO UPDATE SET value=excluded.value WHERE value<>excluded.value");
    st.bind(1, key).bind(2, value).run();
}

void deleteSetting(const ProjectStore& store, std::string_view key) {
    Statement st(store.connection(), "DELETE FROM settings WHERE key=?");
    st.bind(1, key).run();
}

std::string integrityCheck(const ProjectStore& store) {
    // Only the first row is returned: "ok" for an intact database, otherwise the first problem
    // found.
    Statement st(store.connection(), "PRAGMA integrity_check");
    return st.step() ? st.text(0) : std::string();
}

}  // namespace vantero
