/*
 * Wraps SQLite statements and write transactions so that failures surface as SqliteError and
 * handles are released by destructors. A Statement is prepared on construction, takes its
 * parameters, is stepped, and has its columns read while a row is current; reset readies it for
 * new parameters. A WriteTransaction rolls back unless commit succeeded.
 */
#include "workspace/sqlite_statement.hpp"

#include <sqlite3.h>

namespace vantero {

std::string sqliteErrorSentence(int code, const std::string& message) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xFF is 10, SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_FULL: return "Datenträger ist voll. Speicherplatz freigeben und erneut versuchen.";
    case SQLITE_READONLY: return "Datenbank ist schreibgeschützt.";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "Datenbank wird gerade von einem anderen Vorgang verwendet.";
    case SQLITE_IOERR: return "Lese- oder Schreibfehler auf dem Datenträger.";
    case SQLITE_CORRUPT: return "Datenbankdatei ist beschädigt.";
    case SQLITE_NOTADB: return "Datei ist keine gültige Datenbank.";
    case SQLITE_CANTOPEN: return "Datenbankdatei kann nicht geöffnet werden.";
    case SQLITE_PERM: return "Zugriff auf die Datenbank verweigert.";
    case SQLITE_NOMEM: return "Nicht genug Arbeitsspeicher.";
    default: return message;
    }
}

void checkSqlite(sqlite3* db, int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    // Without a connection there is no stored message, so the general text for the code is used.
    if (db == nullptr) throw SqliteError(rc, sqlite3_errstr(rc));
    throw SqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

void execSql(sqlite3* db, const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // Copied before sqlite3_free releases SQLite's buffer.
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(db), message);
    }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), stmt_(nullptr) {
    // The length is passed, so sql needs no terminating zero. Only the first statement in the text
    // is compiled.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the handle is released here.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        checkSqlite(db, rc);
    }
}

Statement::~Statement() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // The source gives up the handle, so it is finalized once.
    other.stmt_ = nullptr;
}

Statement& Statement::bind(int index, std::string_view text) {
    // The text is copied, so the caller's buffer need not outlive this call.
    checkSqlite(db_, sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    checkSqlite(db_, sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    checkSqlite(db_, sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bindNull(int index) {
    checkSqlite(db_, sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    // A zero-length blob still binds as a blob, not as null.
    checkSqlite(db_, sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                                         SQLITE_TRANSIENT));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    checkSqlite(db_, rc);
    return false;
}

void Statement::run() {
    // Rows are discarded; stepping to the end makes sure the statement has done all its work.
    while (step()) {
    }
}

void Statement::reset() {
    // A reset keeps the bindings, so they are cleared as well; otherwise a parameter left unbound
    // would reuse its previous value. The result is ignored because it repeats an error step has
    // already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
    // Must come before sqlite3_column_bytes, since fetching the text may convert the value and
    // change its length.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const {
    // Keeps null apart from an empty string, which text() returns for both.
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

// The view points into SQLite's own memory and ends with the next step, reset or destruction of
// the statement, or a type conversion of the column.
std::string_view Statement::blobView(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr) return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? name : "";
}

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db), open_(false) {
    // IMMEDIATE takes the write lock now, so a busy database shows here and not at the first
    // write.
    execSql(db_, "BEGIN IMMEDIATE");
    open_ = true;
}

WriteTransaction::~WriteTransaction() {
    // Errors are ignored because a destructor must not throw.
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
    // When COMMIT throws, open_ stays true and the destructor rolls back.
    execSql(db_, "COMMIT");
    open_ = false;
}

void WriteTransaction::rollback() {
    if (!open_) return;
    // Cleared first, so the destructor does not repeat a ROLLBACK that failed.
    open_ = false;
    execSql(db_, "ROLLBACK");
}

}  // namespace vantero
