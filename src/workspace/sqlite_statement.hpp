#pragma once
// A thin layer over SQLite's C API: one error type, a prepared statement
// that is always finalised, and a write transaction that rolls back unless
// committed. Every value reaches SQL through a bound parameter.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vantero {

// SQLite's texts are English. The errors a user meets through the machine
// (a full disk, a locked, read-only, damaged or foreign file) read as one
// German sentence; SQL and constraint errors keep SQLite's own message.
std::string sqliteErrorSentence(int code, const std::string& message);

// An error reported by SQLite; what() is sqliteErrorSentence.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message)
        : std::runtime_error(sqliteErrorSentence(code, message)), code_(code) {}
    // The primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...).
    int code() const noexcept { return code_ & 0xFF; }
    int extendedCode() const noexcept { return code_; }

private:
    int code_;
};

// Throws SqliteError with the connection's message when rc is an error.
void checkSqlite(sqlite3* db, int rc);

// Runs fixed SQL text (one or more statements without parameters).
void execSql(sqlite3* db, const char* sql);

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bindNull(int index);
    // Bytes as a BLOB (copied by SQLite).
    Statement& bindBlob(int index, std::string_view bytes);

    // True while a row is available; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows (or whose rows are not needed).
    void run();
    void reset();

    bool isNull(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::int64_t int64(int column) const;
    // The column's bytes, valid until the next step or reset.
    std::string_view blobView(int column) const;
    int columnCount() const;
    std::string columnName(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// "BEGIN IMMEDIATE" now; "ROLLBACK" on destruction unless commit() ran.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();
    // Rolls back at once; the error of a failing rollback passes on.
    void rollback();

private:
    sqlite3* db_;
    bool open_;
};

}  // namespace vantero
