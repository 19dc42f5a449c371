#pragma once
// One stored SQLite value with its own type, for copying rows between
// databases unchanged.
#include <cstdint>
#include <string>
#include <variant>

struct sqlite3_stmt;

namespace vantero {

struct SqlBlob {
    std::string bytes;
    bool operator==(const SqlBlob&) const = default;
};
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, SqlBlob>;

// The value as text (numbers in our number rule, a blob's bytes, null "").
std::string sqlValueText(const SqlValue& value);

SqlValue readSqlValue(sqlite3_stmt* statement, int column);
// Binds to the parameter index (from 1); returns SQLite's result code.
int bindSqlValue(sqlite3_stmt* statement, int index, const SqlValue& value);

}  // namespace vantero
