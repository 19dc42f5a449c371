/*
 * Reads and writes the projects and project_history tables through prepared statements on the
 * store's connection. A save passes through writeProjectWithHistory into writeRows, which compares
 * the new text with the stored one and, if the document differs, adds a version, prunes old
 * versions and updates the project row. Documents read back from either table go through
 * decodeStoredObject, whereas the two list queries return plain rows without the content.
 */
#include "workspace/stored_projects.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/text_search.hpp"

namespace vantero {

namespace {

// Stored JSON comes from a file on disk: it passes the import guard
// before anything reads it.
Json decodeStoredObject(const std::string& text) {
    Json value = parseJson(text);
    checkImportedJson(value);
    if (!value.is_object()) throw FormatError("Gespeichertes Projekt ist kein JSON-Objekt.");
    return value;
}

// Tells a missing row (nullopt) from a row with empty text. The text is returned as an own string,
// so it outlives the statement, which is finalised on return.
std::optional<std::string> storedContent(sqlite3* db, std::string_view projectId) {
    Statement st(db, "SELECT content FROM projects WHERE id=?");
    st.bind(1, projectId);
    if (!st.step()) return std::nullopt;
    return st.text(0);
}

}  // namespace

std::optional<Json> loadStoredProject(const ProjectStore& store, std::string_view projectId) {
    const auto content = storedContent(store.connection(), projectId);
    if (!content) return std::nullopt;
    return decodeStoredObject(*content);
}

namespace {

// Returns false without touching a row when the document is unchanged, even if the name passed in
// differs. The cheap byte comparison runs first; parsing both texts is left for when it fails.
bool writeRows(sqlite3* db, std::string_view projectId, std::string_view contentText, std::string_view name) {
    const auto previous = storedContent(db, projectId);
    if (previous) {
        if (*previous == contentText) return false;
        // Another key order or number notation of the same document is no
        // new version.
        if (canonicalJson(parseJson(*previous)) == canonicalJson(parseJson(contentText))) return false;
    }
    const std::string_view storedName = name.empty() ? std::string_view(kUnnamedProject) : name;

    // The version holds the new content, not the replaced one, so the newest version matches the
    // project row. A deleted project saved again under its id has no previous row and is logged as
    // created, although older versions may still exist.
    Statement version(db,
                      "INSERT INTO project_history(project_id,name,created,reason,content) VALUES(?,?,?,?,?)");
    version.bind(1, projectId)
        .bind(2, storedName)
        .bind(3, utcNowIso())
        .bind(4, previous ? kReasonSaved : kReasonCreated)
        .bind(5, contentText)
        .run();

    // Runs after the insert, so the new version counts among the 50 highest ids that stay: with 50
    // versions present, the insert makes 51 and the one with the lowest id goes.
    Statement prune(db,
                    "DELETE FROM project_history WHERE project_id=? AND id NOT IN "
                    "(SELECT id FROM project_history WHERE project_id=? ORDER BY id DESC LIMIT 50)");
    prune.bind(1, projectId).bind(2, projectId).run();

    Statement upsert(db,
                     "INSERT INTO projects(id,name,updated,content) VALUES(?,?,?,?) ON CONFLICT(id) DO UPDATE "
                     "SET name=excluded.name,updated=excluded.updated,content=excluded.content");
    upsert.bind(1, projectId).bind(2, storedName).bind(3, utcNowIso()).bind(4, contentText).run();
    return true;
}

}  // namespace

bool writeProjectWithHistory(const ProjectStore& store, std::string_view projectId, std::string_view contentText,
                             std::string_view name) {
    sqlite3* db = store.connection();
    // Autocommit is off (0) inside an open transaction, and SQLite refuses a nested BEGIN, so the
    // rows then join the caller's transaction and its commit or rollback decides.
    if (sqlite3_get_autocommit(db) == 0) return writeRows(db, projectId, contentText, name);
    // Callers hold a write transaction; without one, the version and the
    // project row still go in together.
    WriteTransaction tx(db);
    const bool written = writeRows(db, projectId, contentText, name);
    tx.commit();
    return written;
}

bool writeProjectMap(const ProjectStore& store, std::string_view projectId, const Json& project) {
    const Json& name = readValueAtPath(project, "meta.customerName");
    if (!name.is_string()) throw FormatError("meta.customerName: Text erforderlich.");
    // An empty customer name is allowed here; writeRows replaces it with kUnnamedProject.
    return writeProjectWithHistory(store, projectId, writeJson(project), name.get_ref<const std::string&>());
}

// Leaves project_history alone, so the versions stay listed and restorable. An unknown id deletes
// nothing and is no error.
void deleteStoredProject(const ProjectStore& store, std::string_view projectId) {
    Statement st(store.connection(), "DELETE FROM projects WHERE id=?");
    st.bind(1, projectId).run();
}

Json queryProjectList(const ProjectStore& store, const ProjectListQuery& query) {
    // The statement is assembled from fixed pieces only; every group id and
    // search word is a bound parameter.
    std::vector<std::string> conditions;
    std::vector<std::string> parameters;
    if (query.groupId) {
        conditions.emplace_back("i.group_id=?");
        parameters.push_back(*query.groupId);
    }
    // Each word must occur somewhere in the row's search text, in any order and also inside longer
    // words. instr compares case exactly, so the lower-cased words need a lower-case search_text.
    for (std::string& word : searchWords(query.search)) {
        conditions.emplace_back("instr(i.search_text,?)>0");
        parameters.push_back(std::move(word));
    }
    std::string sql =
        "SELECT p.id,p.name,p.updated,i.group_id,i.variant_name,i.project_no,i.street,i.city "
        "FROM projects p JOIN project_index i ON i.project_id=p.id";
    for (std::size_t k = 0; k < conditions.size(); ++k) {
        sql += k == 0 ? " WHERE " : " AND ";
        sql += conditions[k];
    }
    sql += " ORDER BY p.updated DESC,p.id";
    if (query.limit) sql += " LIMIT ? OFFSET ?";

    // Binding follows the order of the question marks: with a group, two words and a limit, the
    // group is 1, the words 2 and 3, the limit 4 and the offset 5. Without a limit the offset has
    // no effect.
    Statement st(store.connection(), sql);
    int index = 1;
    for (const std::string& p : parameters) st.bind(index++, p);
    if (query.limit) {
        st.bind(index++, *query.limit);
        st.bind(index++, query.offset);
    }
    Json rows = Json::array();
    const int columns = st.columnCount();
    while (st.step()) {
        Json row = Json::object();
        for (int c = 0; c < columns; ++c) {
            // Row keys are the statement's column names, so a change to the select list changes
            // the JSON that callers see. NULL stays null instead of turning into an empty text.
            row[st.columnName(c)] = st.isNull(c) ? Json(nullptr) : Json(st.text(c));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Json queryProjectHistory(const ProjectStore& store, const std::optional<std::string>& projectId) {
    std::string sql = "SELECT id,project_id,name,created,reason FROM project_history";
    if (projectId) sql += " WHERE project_id=?";
    sql += " ORDER BY id DESC LIMIT 200";
    Statement st(store.connection(), sql);
    if (projectId) st.bind(1, *projectId);
    Json rows = Json::array();
    while (st.step()) {
        Json row = Json::object();
        // The id stays a number here, unlike in queryProjectList, where every column that is not
        // NULL is returned as text.
        row["id"] = st.int64(0);
        row["project_id"] = st.text(1);
        row["name"] = st.text(2);
        row["created"] = st.text(3);
        row["reason"] = st.text(4);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Json> loadHistoryContent(const ProjectStore& store, std::int64_t versionId) {
    Statement st(store.connection(), "SELECT content FROM project_history WHERE id=?");
    st.bind(1, versionId);
    if (!st.step()) return std::nullopt;
    return decodeStoredObject(st.text(0));
}

}  // namespace vantero
