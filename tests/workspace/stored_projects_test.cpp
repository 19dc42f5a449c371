/*
 * Checks how projects and their versions are written to, read from and searched in the SQLite
 * store. The tests share an in-memory store and a fixed clock that moves only when a test advances
 * it, so times, version ids and list order can be given exactly. Most tests write through
 * writeProjectWithHistory or writeProjectMap and read back through the query functions. Where a
 * test needs a state those writers would not give, or a column the queries do not return, it uses
 * SQL directly.
 */
#include "workspace/stored_projects.hpp"

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

// Microseconds since the Unix epoch. Stored times show milliseconds, so advanceMicros(1000) is the
// smallest step that changes the text, from .000Z to .001Z.
constexpr std::int64_t kStart = 1714521600000000;  // 2024-05-01T00:00:00Z

std::int64_t historyCount(const ProjectStore& store, const std::string& id) {
    Statement st(store.connection(), "SELECT COUNT(*) FROM project_history WHERE project_id=?");
    st.bind(1, id);
    st.step();
    return st.int64(0);
}

// A project without a row reads as the empty string, which no comparison with a real time can
// match.
std::string updatedOf(const ProjectStore& store, const std::string& id) {
    Statement st(store.connection(), "SELECT updated FROM projects WHERE id=?");
    st.bind(1, id);
    return st.step() ? st.text(0) : "";
}

// The name is set after meta is copied in, so it wins over a customerName that the caller's meta
// may carry.
Json project(const std::string& name, const Json& meta = Json::object()) {
    Json p = Json::object();
    p["kind"] = "solkit.project";
    p["meta"] = meta;
    p["meta"]["customerName"] = name;
    return p;
}

// The members are built in this order: the fixed clock, its installation, then the store, so the
// fixed time already holds while the store is opened. They go in reverse, which keeps the clock
// alive as long as it is installed.
class StoredProjects : public ::testing::Test {
protected:
    FixedClock clock{kStart};
    ScopedClock scoped{clock};
    ProjectStore store = openProjectStore(":memory:");
};

TEST_F(StoredProjects, SameDocumentTwiceAddsOneVersionAndKeepsUpdated) {
    EXPECT_TRUE(writeProjectWithHistory(store, "p", "{\"a\":1,\"b\":2.0}", "Müller"));
    const std::string first = updatedOf(store, "p");
    // Five seconds pass before the same document is written again. Were the row rewritten, its
    // updated time would end in 05.000Z and the comparison with the first time would fail.
    clock.advanceMicros(5000000);
    EXPECT_FALSE(writeProjectWithHistory(store, "p", "{\"a\":1,\"b\":2.0}", "Müller"));
    // Another key order and notation of the same numbers is no new version.
    EXPECT_FALSE(writeProjectWithHistory(store, "p", "{\"b\":2, \"a\":1.0}", "Müller"));
    EXPECT_EQ(historyCount(store, "p"), 1);
    EXPECT_EQ(updatedOf(store, "p"), first);
    EXPECT_EQ(first, "2024-05-01T00:00:00.000Z");
}

// The first version of a project gets the reason for a new project and later ones the reason for a
// save. An empty name is replaced by the default title, and the newest version holds the same
// content as the project row.
TEST_F(StoredProjects, ReasonsNamesAndNewestVersionEqualsContent) {
    writeProjectWithHistory(store, "p", "{\"v\":1}", "");
    clock.advanceMicros(1000);
    writeProjectWithHistory(store, "p", "{\"v\":2}", "Schmidt");
    const Json versions = queryProjectHistory(store, std::string("p"));
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0]["reason"], "Projekt gespeichert");
    EXPECT_EQ(versions[0]["name"], "Schmidt");
    EXPECT_EQ(versions[1]["reason"], "Projekt angelegt");
    EXPECT_EQ(versions[1]["name"], "Unbenanntes Projekt");
    EXPECT_EQ(versions[1]["created"], "2024-05-01T00:00:00.000Z");
    // Compares the whole text, so the set of keys and their order are fixed too. The second write
    // came 1000 microseconds after the first, hence .001Z.
    EXPECT_EQ(writeJson(versions[0]),
              "{\"id\":2,\"project_id\":\"p\",\"name\":\"Schmidt\",\"created\":\"2024-05-01T00:00:00.001Z\","
              "\"reason\":\"Projekt gespeichert\"}");
    EXPECT_EQ(*loadHistoryContent(store, versions[0]["id"].get<std::int64_t>()), *loadStoredProject(store, "p"));
}

TEST_F(StoredProjects, FailedWriteLeavesNeitherVersionNorRow) {
    // The index trigger refuses text that is no JSON, after the version row
    // went in: both go, with or without the caller's transaction.
    EXPECT_THROW(writeProjectWithHistory(store, "p", "{kaputt", "A"), SqliteError);
    EXPECT_EQ(historyCount(store, "p"), 0);
    // The same failure again, now inside a transaction the caller has opened, where the write
    // cannot simply begin one of its own.
    execSql(store.connection(), "BEGIN IMMEDIATE");
    EXPECT_THROW(writeProjectWithHistory(store, "p", "{kaputt", "A"), SqliteError);
    execSql(store.connection(), "ROLLBACK");
    EXPECT_EQ(historyCount(store, "p"), 0);
    EXPECT_EQ(loadStoredProject(store, "p"), std::nullopt);
}

// The 51 saves hold v 0 to 50 under ids 1 to 51. The limit of 50 drops id 1, so the oldest one
// left holds v 1. The single version of "q" shows that the limit counts per project.
TEST_F(StoredProjects, FiftyNewestVersionsAreKept) {
    for (int i = 0; i < 51; ++i) writeProjectWithHistory(store, "p", test::numbered("{\"v\":", i) + "}", "A");
    writeProjectWithHistory(store, "q", "{\"v\":0}", "B");
    EXPECT_EQ(historyCount(store, "p"), 50);
    EXPECT_EQ(historyCount(store, "q"), 1);
    const Json versions = queryProjectHistory(store, std::string("p"));
    EXPECT_EQ(loadHistoryContent(store, versions.back()["id"].get<std::int64_t>())->at("v"), 1);
    EXPECT_EQ(loadHistoryContent(store, 1), std::nullopt);
}

TEST_F(StoredProjects, HistoryOverAllProjectsHoldsAtMost200NewestFirstWithDeletedOnes) {
    // 5 projects with 45 versions each give ids 1 to 225, and none reaches the limit of 50 that
    // would trim it. The newest 200 are therefore ids 225 down to 26. The clock stands still, so
    // the id alone decides the order. The versions of "p4", written last, lead the list even
    // though the project is deleted.
    for (int i = 0; i < 5; ++i) {
        for (int v = 0; v < 45; ++v) {
            writeProjectWithHistory(store, test::numbered("p", i), test::numbered("{\"v\":", v) + "}", "A");
        }
    }
    deleteStoredProject(store, "p4");
    const Json all = queryProjectHistory(store);
    ASSERT_EQ(all.size(), 200u);
    EXPECT_EQ(all[0]["project_id"], "p4");
    EXPECT_EQ(all[0]["id"], 225);
    EXPECT_EQ(all[199]["id"], 26);
    EXPECT_EQ(loadStoredProject(store, "p4"), std::nullopt);
}

// The name column is taken from meta.customerName and the content column is the plain JSON text. A
// second write of the same document reports false, and a customer name that is a number is
// refused.
TEST_F(StoredProjects, WriteProjectMapTakesNameAndPlainText) {
    Json p = project("Familie Weiß");
    p["zahl"] = 2.5;
    EXPECT_TRUE(writeProjectMap(store, "p", p));
    Statement st(store.connection(), "SELECT name,content FROM projects WHERE id='p'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "Familie Weiß");
    EXPECT_EQ(st.text(1), writeJson(p));
    EXPECT_FALSE(writeProjectMap(store, "p", p));

    Json broken = p;
    broken["meta"]["customerName"] = 12;
    EXPECT_THROW(writeProjectMap(store, "p", broken), FormatError);
}

TEST_F(StoredProjects, LoadedContentPassesTheImportGuard) {
    // Plain SQL gets past the checks of the write functions. Both texts are valid JSON, so the
    // insert succeeds and the refusal has to come from loading: one has an array as its root, the
    // other a forbidden key.
    execSql(store.connection(),
            "INSERT INTO projects(id,name,updated,content) VALUES"
            "('list','A','t','[1]'),('proto','B','t','{\"__proto__\":1}')");
    EXPECT_THROW(loadStoredProject(store, "list"), FormatError);
    // Caught by hand because the message is checked as well as the type.
    try {
        loadStoredProject(store, "proto");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Ungültiger Importschlüssel.");
    }
    EXPECT_EQ(loadStoredProject(store, "missing"), std::nullopt);
}

std::vector<std::string> ids(const Json& rows) {
    std::vector<std::string> out;
    for (const Json& row : rows) out.push_back(row["id"].get<std::string>());
    return out;
}

TEST_F(StoredProjects, SearchMatchesEveryWordInsideTheSearchText) {
    // Each word must occur somewhere in the project's search text, inside a longer word too, and
    // in any order. "12" is found in "2024-12" of a and in "Weg 12" of c, but only a also has
    // "Müller". "ber" is found inside "Oberhausen".
    writeProjectMap(store, "a", project("Müller", {{"projectNo", "2024-12"}, {"customerCity", "Oberhausen"}}));
    // The steps between the writes give each project its own time, so the expected lists run
    // newest first: d, c, b, a.
    clock.advanceMicros(1000);
    writeProjectMap(store, "b", project("Müller", {{"projectNo", "7"}}));
    clock.advanceMicros(1000);
    writeProjectMap(store, "c", project("Émile Zola", {{"customerStreet", "Weg 12"}}));
    clock.advanceMicros(1000);
    writeProjectMap(store, "d", project("ÄRGER", {{"customerCity", "Köln"}}));

    struct Case {
        const char* search;
        std::vector<std::string> expected;
    };
    // A search of nothing but blanks filters nothing. "%" and "'" are looked for as plain
    // characters; were "%" a wildcard, it would list all four projects.
    const Case cases[] = {
        {"  Müller 12", {"a"}},
        {"12 MÜLLER", {"a"}},
        {"ber", {"a"}},
        {"   ", {"d", "c", "b", "a"}},
        {"", {"d", "c", "b", "a"}},
        {"\t12\u00a0", {"c", "a"}},
        {"ärger", {"d"}},
        {"köln", {"d"}},
        // Stored text folds only A to Z and Ä Ö Ü; search words are lowered fully.
        {"Émile", {}},
        {"zola", {"c"}},
        {"%", {}},
        {"'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        ProjectListQuery q;
        q.search = c.search;
        EXPECT_EQ(ids(queryProjectList(store, q)), c.expected);
    }
}

TEST_F(StoredProjects, ListRowsHoldStoredValuesAndGroupFilter) {
    Json variant = project("Kunde", {{"projectNo", "P1"}, {"customerStreet", "Hauptstr. 1"}, {"customerCity", "Essen"}});
    variant["variant"] = {{"groupId", "g"}, {"name", "Süd"}};
    writeProjectMap(store, "v1", variant);
    // This project has no variant section, so its group id falls back to its own id. That is how
    // the base project "g" appears in the group its variant names. Both rows share one time, so
    // the id puts "g" before "v1".
    writeProjectMap(store, "g", project("Kunde"));
    ProjectListQuery q;
    q.groupId = "g";
    const Json rows = queryProjectList(store, q);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(writeJson(rows[0]),
              "{\"id\":\"g\",\"name\":\"Kunde\",\"updated\":\"2024-05-01T00:00:00.000Z\",\"group_id\":\"g\","
              "\"variant_name\":null,\"project_no\":\"\",\"street\":\"\",\"city\":\"\"}");
    EXPECT_EQ(rows[1]["variant_name"], "Süd");
    EXPECT_EQ(rows[1]["street"], "Hauptstr. 1");
    // The group filter is still set, so the search works on top of it. "süd" occurs only in the
    // variant's name, which shows that this name can be searched.
    q.search = "süd";
    EXPECT_EQ(ids(queryProjectList(store, q)), std::vector<std::string>{"v1"});
}

TEST_F(StoredProjects, PagingFollowsNewestFirstThenId) {
    // One transaction spans all 250 writes, so each write has to run inside a transaction that is
    // already open.
    execSql(store.connection(), "BEGIN");
    for (int i = 0; i < 250; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "p%03d", i);
        writeProjectWithHistory(store, id, "{}", "A");
        // Pairs of projects share one time, so the id decides between them.
        if (i % 2 == 1) clock.advanceMicros(1000);
    }
    execSql(store.connection(), "COMMIT");
    const Json all = queryProjectList(store);
    ASSERT_EQ(all.size(), 250u);
    // The last pair, p248 and p249, shares the newest time, and within a pair the smaller id comes
    // first. Without this second sort key, rows of equal time could change places between two
    // pages.
    EXPECT_EQ(all[0]["id"], "p248");
    EXPECT_EQ(all[1]["id"], "p249");
    ProjectListQuery q;
    q.limit = 101;
    q.offset = 100;
    const Json page = queryProjectList(store, q);
    ASSERT_EQ(page.size(), 101u);
    // The page must be the same slice as rows 100 to 200 of the full list. From offset 200 only 50
    // of the 250 rows are left, fewer than the limit.
    for (std::size_t k = 0; k < page.size(); ++k) EXPECT_EQ(page[k], all[100 + k]);
    q.offset = 200;
    EXPECT_EQ(queryProjectList(store, q).size(), 50u);
}

}  // namespace
}  // namespace vantero
