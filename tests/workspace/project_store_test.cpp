/*
 * Exercises the SQLite project store from opening a file to the rows its triggers derive. The
 * opening tests build a file in an inner scope, let that connection close, and then open the path
 * again to see whether it is upgraded, kept or refused. Refusals are checked by comparing the
 * file's bytes before and after. The later tests mostly use an in-memory store and cover error
 * texts, closing, thread ownership, settings, the catalog limit and the project index. Index tests
 * plant a marker by hand in a derived column: if it survives, the row was not derived again.
 */
#include "workspace/project_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <thread>

#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using test::fileBytes;
using test::TempDir;

// Raw access for building old and damaged files.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
    }
    ~RawDb() { sqlite3_close(db_); }
    void exec(const char* sql) { execSql(db_, sql); }
    sqlite3* get() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Lists the schema objects of one type. The filter drops SQLite's own entries, such as the
// automatic indexes behind TEXT primary keys, and the set makes comparisons independent of order.
// Parameters count from 1, columns from 0.
std::set<std::string> schemaNames(const ProjectStore& store, const char* type) {
    Statement st(store.connection(), "SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%'");
    st.bind(1, type);
    std::set<std::string> names;
    while (st.step()) names.insert(st.text(0));
    return names;
}

std::string pragmaText(const ProjectStore& store, const char* pragma) {
    Statement st(store.connection(), pragma);
    return st.step() ? st.text(0) : "";
}

TEST(ProjectStoreOpen, NewFileGetsFullSchemaVersionThreeAndWal) {
    TempDir dir;
    ProjectStore store = openProjectStore(dir.file("vantero.sqlite"));
    // The whole set is compared, so an additional table fails the test just as a missing one does.
    EXPECT_EQ(schemaNames(store, "table"),
              (std::set<std::string>{"projects", "project_history", "settings", "products", "project_index"}));
    EXPECT_EQ(schemaNames(store, "index"),
              (std::set<std::string>{"project_history_lookup", "projects_updated", "project_group_lookup"}));
    EXPECT_EQ(schemaNames(store, "trigger"),
              (std::set<std::string>{"products_capacity", "projects_index_insert", "projects_index_update"}));
    EXPECT_EQ(pragmaText(store, "PRAGMA user_version"), "3");
    EXPECT_EQ(pragmaText(store, "PRAGMA journal_mode"), "wal");
    // Unlike WAL mode, which is kept in the file, foreign_keys and busy_timeout belong to the
    // connection and have to be set on every open.
    EXPECT_EQ(pragmaText(store, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(pragmaText(store, "PRAGMA busy_timeout"), "3000");
    EXPECT_EQ(integrityCheck(store), "ok");
}

TEST(ProjectStoreOpen, InMemoryStoreGetsSchemaWithoutJournalChange) {
    ProjectStore store = openProjectStore(":memory:");
    EXPECT_EQ(store.path(), ":memory:");
    EXPECT_EQ(schemaNames(store, "table").size(), 5u);
    // SQLite cannot use WAL for an in-memory database, so its journal mode stays "memory".
    EXPECT_EQ(pragmaText(store, "PRAGMA journal_mode"), "memory");
    EXPECT_EQ(pragmaText(store, "PRAGMA user_version"), "3");
}

TEST(ProjectStoreOpen, VersionTwoFileGetsOneIndexRowPerProject) {
    TempDir dir;
    const std::string path = dir.file("old.sqlite");
    {
        // Builds a version 2 file without project_index. The scope ends the raw connection before
        // the store opens the same path.
        RawDb raw(path);
        raw.exec(
            "CREATE TABLE projects(id TEXT PRIMARY KEY,name TEXT NOT NULL,updated TEXT NOT NULL,content TEXT NOT NULL);"
            "CREATE TABLE settings(key TEXT PRIMARY KEY,value TEXT NOT NULL);"
            "INSERT INTO projects VALUES('a','Müller','2024-01-01T00:00:00.000Z',"
            "'{\"meta\":{\"projectNo\":\"P-1\",\"customerCity\":\"Oberhausen\"}}');"
            "INSERT INTO projects VALUES('b','Schmidt','2024-01-02T00:00:00.000Z',"
            "'{\"variant\":{\"groupId\":\"a\",\"name\":\"Süd\"}}');"
            "PRAGMA user_version=2;");
    }
    ProjectStore store = openProjectStore(path);
    // Ordering by project_id puts 'a' first, which the checks below rely on.
    Statement st(store.connection(),
                 "SELECT project_id,group_id,variant_name,project_no,city,search_text FROM project_index ORDER BY 1");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "a");
    // Project 'a' has no variant, so its group falls back to its own id and the variant name stays
    // null. Project 'b' names 'a' as its group and so joins it.
    EXPECT_EQ(st.text(1), "a");
    EXPECT_TRUE(st.isNull(2));
    EXPECT_EQ(st.text(3), "P-1");
    EXPECT_EQ(st.text(4), "Oberhausen");
    // Lower-cased name, number, street, city and variant name are joined by single spaces, and
    // empty parts keep their separator. Here the missing street leaves two spaces before
    // "oberhausen", and the missing variant name leaves one at the end.
    EXPECT_EQ(st.text(5), "müller p-1  oberhausen ");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "b");
    EXPECT_EQ(st.text(1), "a");
    EXPECT_EQ(st.text(2), "Süd");
    EXPECT_FALSE(st.step());
    EXPECT_EQ(pragmaText(store, "PRAGMA user_version"), "3");
}

TEST(ProjectStoreOpen, VersionThreeFileKeepsItsIndexAndGetsMissingObjects) {
    TempDir dir;
    const std::string path = dir.file("v3.sqlite");
    {
        ProjectStore store = openProjectStore(path);
        ASSERT_TRUE(writeProjectWithHistory(store, "p1", "{\"meta\":{\"projectNo\":\"7\"}}", "Kunde"));
        // Plants two traces: a value that deriving the index again would overwrite with "7", and a
        // missing index that opening has to create again.
        execSql(store.connection(), "UPDATE project_index SET project_no='von Hand'; DROP INDEX projects_updated");
    }
    ProjectStore store = openProjectStore(path);
    EXPECT_EQ(schemaNames(store, "index").count("projects_updated"), 1u);
    Statement st(store.connection(), "SELECT project_no FROM project_index");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "von Hand");
}

TEST(ProjectStoreOpen, NewerFileIsRefusedAndLeftByteIdentical) {
    TempDir dir;
    const std::string path = dir.file("newer.sqlite");
    {
        ProjectStore store = openProjectStore(path);
        writeSetting(store, "companyId", "firma");
        // One above the version this store writes, so the file counts as newer.
        execSql(store.connection(), "PRAGMA user_version=4");
    }
    // Read after the scope has ended, so the bytes are those of a file no store is using.
    const std::string before = fileBytes(path);
    ASSERT_FALSE(before.empty());
    // The version check must hold in both modes, also when no schema would be created.
    for (const bool createSchema : {true, false}) {
        try {
            openProjectStore(path, createSchema);
            FAIL() << "a newer file was opened";
        } catch (const ProjectStoreError& e) {
            EXPECT_STREQ(e.what(), "Datenbank stammt aus einer neueren Version.");
        }
        EXPECT_EQ(fileBytes(path), before);
    }
    // The refusal must not leave a write-ahead log beside the file either.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

// Damaged files of three kinds: no database at all, a destroyed schema
// page, a file cut short.
TEST(ProjectStoreOpen, DamagedFilesAreRefusedAndLeftByteIdentical) {
    // damage edits the bytes in memory. A plain function pointer is enough because the lambdas
    // capture nothing.
    struct Case {
        const char* name;
        void (*damage)(std::string& bytes);
    };
    // The first case also loses the 100-byte SQLite header. The second keeps it, so the file still
    // looks like a database until its schema is read. The third keeps an intact beginning but
    // lacks the pages of the second half.
    const Case cases[] = {
        {"garbage", [](std::string& b) { b = std::string(8192, 'x'); }},
        {"schema page", [](std::string& b) { std::fill(b.begin() + 100, b.begin() + 4096, '\x5a'); }},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("damaged.sqlite");
        {
            ProjectStore store = openProjectStore(path);
            // Forty projects with 900 characters each spread the data over many pages, so cutting
            // the file in half removes real content.
            for (int i = 0; i < 40; ++i) {
                writeProjectWithHistory(store, test::numbered("p", i),
                                        "{\"meta\":{\"customerCity\":\"" + std::string(900, 'a' + i % 26) + "\"}}",
                                        "Kunde");
            }
        }
        std::string bytes = fileBytes(path);
        // Above 8192 bytes the overwrite up to offset 4096 stays inside the buffer, and half the
        // file is still longer than 4096 bytes.
        ASSERT_GT(bytes.size(), 8192u);
        c.damage(bytes);
        test::writeBytes(path, bytes);
        try {
            openProjectStore(path);
            FAIL() << "a damaged file was opened";
        } catch (const ProjectStoreError& e) {
            EXPECT_STREQ(e.what(), "Datenbank ist beschädigt und kann nicht geöffnet werden.");
        }
        EXPECT_EQ(fileBytes(path), bytes);
    }
}

TEST(ProjectStoreOpen, WithoutSchemaCreationNothingIsCreated) {
    TempDir dir;
    const std::string path = dir.file("bare.sqlite");
    ProjectStore store = openProjectStore(path, false);
    EXPECT_TRUE(schemaNames(store, "table").empty());
    // "delete" is SQLite's default, which shows that opening without schema creation does not
    // switch to WAL either.
    EXPECT_EQ(pragmaText(store, "PRAGMA journal_mode"), "delete");
    EXPECT_THROW(readSetting(store, "companyId"), SqliteError);
}

TEST(ProjectStoreOpen, FileThatCannotBeOpenedPassesSqliteError) {
    TempDir dir;
    // SQLite creates a missing file but not a missing folder, so the open itself fails.
    EXPECT_THROW(openProjectStore((dir.path() / "missing" / "vantero.sqlite").string()), SqliteError);
}

// What the machine causes reaches the user in German; SQL errors keep
// SQLite's message, which the backup check shows for a missing column.
TEST(ProjectStoreErrors, AFullDiskAndAMissingFolderReadGerman) {
    TempDir dir;
    ProjectStore store = openProjectStore((dir.path() / "vantero.sqlite").string());
    // SQLite does not lower this limit below the current size, so the store is frozen at the pages
    // it has. The 100000-character value below needs more and fails with SQLITE_FULL.
    execSql(store.connection(), "PRAGMA max_page_count=1");
    try {
        writeSetting(store, "note", std::string(100000, 'x'));
        ADD_FAILURE() << "a full store took the write";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.code(), SQLITE_FULL);
        EXPECT_STREQ(e.what(), "Datenträger ist voll. Speicherplatz freigeben und erneut versuchen.");
    }
    // The failed write leaves no partial entry behind.
    EXPECT_EQ(readSetting(store, "note"), std::nullopt);
    try {
        openProjectStore((dir.path() / "fehlt" / "vantero.sqlite").string());
        ADD_FAILURE() << "a store in a missing folder opened";
    } catch (const SqliteError& e) {
        EXPECT_STREQ(e.what(), "Datenbankdatei kann nicht geöffnet werden.");
    }
    // A general SQL error is not translated: the message passed in comes back unchanged.
    EXPECT_STREQ(SqliteError(SQLITE_ERROR, "no such column: updated").what(), "no such column: updated");
}

TEST(ProjectStoreClose, SecondCloseDoesNothingAndClosedStoreIsRefused) {
    ProjectStore store = openProjectStore(":memory:");
    closeProjectStore(store);
    EXPECT_FALSE(store.isOpen());
    EXPECT_NO_THROW(closeProjectStore(store));
    // Using a closed store is a programming error, hence std::logic_error and not SqliteError.
    EXPECT_THROW(readSetting(store, "x"), std::logic_error);
}

TEST(ProjectStoreThreads, ConnectionIsRefusedOnAnotherThread) {
    ProjectStore store = openProjectStore(":memory:");
    bool refused = false;
    // The exception has to be caught inside the thread, since one that escaped would end the
    // process. join() makes refused readable without a race.
    std::thread([&] {
        try {
            readSetting(store, "x");
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}

TEST(ProjectStoreSettings, ReadWriteDelete) {
    ProjectStore store = openProjectStore(":memory:");
    EXPECT_EQ(readSetting(store, "currentProject"), std::nullopt);
    writeSetting(store, "currentProject", "abc");
    EXPECT_EQ(readSetting(store, "currentProject"), "abc");
    writeSetting(store, "currentProject", "def");
    EXPECT_EQ(readSetting(store, "currentProject"), "def");
    // A value equal to the stored one writes nothing.
    writeSetting(store, "currentProject", "def");
    // The write of "def" before it had changed one row, and reads do not reset this counter. A 0
    // therefore means that the repeated write ran a statement that touched no row.
    EXPECT_EQ(sqlite3_changes(store.connection()), 0);
    deleteSetting(store, "currentProject");
    EXPECT_EQ(readSetting(store, "currentProject"), std::nullopt);
    // Deleting a key that is absent is not an error.
    EXPECT_NO_THROW(deleteSetting(store, "currentProject"));
    // Keys and values are data, never SQL.
    writeSetting(store, "x'); DROP TABLE settings; --", "'\"");
    EXPECT_EQ(readSetting(store, "x'); DROP TABLE settings; --"), "'\"");
}

TEST(ProjectStoreProducts, CapacityRefusesOnlyNewArticles) {
    ProjectStore store = openProjectStore(":memory:");
    sqlite3* db = store.connection();
    execSql(db, "BEGIN");
    Statement insert(db, "INSERT INTO products(id,name,content) VALUES(?,?,?)");
    for (int i = 0; i < kCatalogCapacity; ++i) {
        // A finished statement has to be reset before new values can be bound, so one prepared
        // insert serves the whole fill.
        insert.reset();
        insert.bind(1, test::numbered("a", i)).bind(2, "Artikel").bind(3, "{}").run();
    }
    execSql(db, "COMMIT");
    try {
        Statement(db, "INSERT INTO products(id,name,content) VALUES('neu','Neu','{}')").run();
        FAIL() << "article 5001 was stored";
    } catch (const SqliteError& e) {
        // The refusal carries a fixed identifier, not a German sentence, so callers can recognise
        // it by its text.
        EXPECT_STREQ(e.what(), "catalog_capacity");
    }
    // The catalog is full from here on. A trigger that runs before an insert also fires for INSERT
    // OR REPLACE and for an upsert, so the limit has to let ids pass that are already stored.
    EXPECT_NO_THROW(Statement(db, "INSERT OR REPLACE INTO products(id,name,content) VALUES('a7','Neu','{}')").run());
    EXPECT_NO_THROW(Statement(db,
                              "INSERT INTO products(id,name,content) VALUES('a8','Neu','{}') "
                              "ON CONFLICT(id) DO UPDATE SET name=excluded.name")
                        .run());
    EXPECT_NO_THROW(Statement(db, "UPDATE products SET name='X' WHERE id='a9'").run());
}

// One project and the index row expected from it. groupId is "p", the project's own id, where the
// content names no group.
struct IndexCase {
    const char* name;
    const char* content;
    const char* groupId;
    const char* variantName;  // nullptr: null
    const char* searchText;
};

TEST(ProjectStoreIndex, RowsAreDerivedFromContent) {
    // Ä, Ö and Ü are lower-cased along with the ASCII letters, but É is not. A numeric projectNo
    // such as 12 is indexed as text. With only a name, "ärger gmbh" ends in four spaces, one for
    // each empty part.
    const IndexCase cases[] = {
        {"Ärger GmbH", "{}", "p", nullptr, "ärger gmbh    "},
        {"ÖL & ÜBER", "{\"meta\":{\"projectNo\":12,\"customerStreet\":\"Hauptstraße 1\"}}", "p", nullptr,
         "öl & über 12 hauptstraße 1  "},
        {"Kunde", "{\"variant\":{\"groupId\":\"g1\",\"name\":\"Ost-West\"}}", "g1", "Ost-West", "kunde    ost-west"},
        {"Émile", "{\"meta\":{\"customerCity\":\"ESSEN\"}}", "p", nullptr, "Émile   essen "},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case lets all of them use the id "p".
        ProjectStore store = openProjectStore(":memory:");
        writeProjectWithHistory(store, "p", c.content, c.name);
        Statement st(store.connection(), "SELECT group_id,variant_name,search_text FROM project_index WHERE project_id='p'");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), c.groupId);
        if (c.variantName == nullptr) {
            EXPECT_TRUE(st.isNull(1));
        } else {
            EXPECT_EQ(st.text(1), c.variantName);
        }
        EXPECT_EQ(st.text(2), c.searchText);
    }
}

TEST(ProjectStoreIndex, UpdateOfTimeAloneLeavesIndexAndDeleteCascades) {
    ProjectStore store = openProjectStore(":memory:");
    sqlite3* db = store.connection();
    writeProjectWithHistory(store, "p", "{\"meta\":{\"projectNo\":\"1\"}}", "A");
    // Marks the derived row. The change of time alone must leave the mark, while the later change
    // of name has to replace it with the number from the content.
    execSql(db, "UPDATE project_index SET project_no='markiert'");
    execSql(db, "UPDATE projects SET updated='2030-01-01T00:00:00.000Z'");
    Statement marked(db, "SELECT project_no FROM project_index");
    ASSERT_TRUE(marked.step());
    EXPECT_EQ(marked.text(0), "markiert");
    execSql(db, "UPDATE projects SET name='B'");
    Statement fresh(db, "SELECT project_no,search_text FROM project_index");
    ASSERT_TRUE(fresh.step());
    EXPECT_EQ(fresh.text(0), "1");
    // Name "b" and number "1", then three separators for the empty street, city and variant name.
    EXPECT_EQ(fresh.text(1), "b 1   ");
    // The schema has index triggers for insert and update but none for delete, so the count below
    // checks that the row still goes with its project.
    deleteStoredProject(store, "p");
    Statement count(db, "SELECT COUNT(*) FROM project_index");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.int64(0), 0);
}

TEST(ProjectStoreIndex, SelectSqlRefusesUnknownAlias) {
    // An alias is part of the SQL text and cannot be bound as a value, so an unknown one is
    // rejected.
    EXPECT_THROW(projectIndexSelectSql("x; DROP TABLE projects"), std::invalid_argument);
}

}  // namespace
}  // namespace vantero
