/*
 * Carries a value from a result column into a variant and from there into a statement parameter.
 * The variant's alternative follows SQLite's storage class, so integers, reals, text, blobs and
 * null keep their type on the way.
 */
#include "workspace/sql_value.hpp"

#include <sqlite3.h>

#include "document/json.hpp"

namespace vantero {

std::string sqlValueText(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&value)) return numberText(*real);
    if (const auto* blob = std::get_if<SqlBlob>(&value)) return blob->bytes;
    return std::string();
}

SqlValue readSqlValue(sqlite3_stmt* st, int column) {
    // The type is asked first because the column accessors can convert the value.
    switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(st, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, column);
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            // The length comes from SQLite, so text with zero bytes inside is not cut short.
            return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, column));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(st, column));
            // SQLite returns a null pointer for a zero-length blob; it stays an empty SqlBlob and
            // does not turn into null.
            return SqlBlob{bytes == nullptr ? std::string() : std::string(bytes, size)};
        }
        default:
            return std::monostate{};
    }
}

int bindSqlValue(sqlite3_stmt* st, int index, const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may go away before the statement
        // runs.
        return sqlite3_bind_text64(st, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return sqlite3_bind_int64(st, index, *integer);
    if (const auto* real = std::get_if<double>(&value)) return sqlite3_bind_double(st, index, *real);
    if (const auto* blob = std::get_if<SqlBlob>(&value)) {
        return sqlite3_bind_blob64(st, index, blob->bytes.data(), blob->bytes.size(), SQLITE_TRANSIENT);
    }
    // Reached for std::monostate, the variant's form of SQL null.
    return sqlite3_bind_null(st, index);
}

}  // namespace vantero
