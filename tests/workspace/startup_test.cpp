/*
 * Runs the whole start-up on temporary support and asset folders and checks what it creates,
 * restores and refuses. A second run is played by resetting the controller and calling start()
 * again on the same folders; between the two, a test may edit the store or the files directly.
 * Refusals must leave existing data alone: a broken project keeps its row, and a store of another
 * company keeps its bytes.
 */
#include "workspace/startup.hpp"

#include <gtest/gtest.h>

#include <set>

#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using test::fileBytes;
using test::writeBytes;

class Startup : public test::WorkspaceFixture {
protected:
    // Returns the text of the exception that ended start-up, or an empty string if it went
    // through.
    std::string startupError() {
        try {
            start();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

std::string pragmaText(const ProjectStore& store, const char* pragma) {
    Statement st(store.connection(), std::string("PRAGMA ") + pragma);
    st.step();
    return st.text(0);
}

TEST_F(Startup, FirstStartCreatesTheCompanyStoreMergesTheCatalogAndOpensANewProject) {
    start();
    EXPECT_TRUE(std::filesystem::exists(support / "company.json"));
    ASSERT_TRUE(std::filesystem::exists(storePath()));
    EXPECT_EQ(controller->company()->id, kDefaultCompanyId);
    EXPECT_FALSE(controller->projectId().empty());
    // An empty status means that start-up had nothing to report.
    EXPECT_EQ(controller->status(), "");
    EXPECT_EQ(controller->project()["installer"]["name"], Json(kDefaultCompanyName));
    EXPECT_EQ(controller->catalog()["company"], Json(kDefaultCompanyName));
    EXPECT_EQ(controller->catalog()["products"].size(), 7u);

    ProjectStore store = readStore();
    EXPECT_EQ(pragmaText(store, "journal_mode"), "wal");
    EXPECT_EQ(pragmaText(store, "user_version"), "3");
    std::set<std::string> tables;
    Statement st(store.connection(), "SELECT name FROM sqlite_master WHERE type='table'");
    while (st.step()) tables.insert(st.text(0));
    for (const char* table : {"projects", "project_history", "settings", "products", "project_index"}) {
        EXPECT_EQ(tables.count(table), 1u) << table;
    }
    // The company id is written into the store at the first start; later starts compare it to
    // detect a store of another company.
    EXPECT_EQ(readSetting(store, "companyId"), std::optional<std::string>(kDefaultCompanyId));
    // The project read at start-up is stored by the first save only.
    EXPECT_EQ(readSetting(store, "currentProject"), std::nullopt);
    EXPECT_EQ(queryProjectList(store).size(), 0u);
}

TEST_F(Startup, RestoresTheCurrentProjectOfTheLastRun) {
    start();
    editCustomer("Familie Brandt");
    // Saving explicitly stores the row and the currentProject setting without waiting for the
    // autosave delay.
    controller->saveProjectNow();
    const std::string id = controller->projectId();
    // Ends the first run, so the values checked below can only come from the store.
    controller.reset();

    start();
    EXPECT_EQ(controller->projectId(), id);
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Brandt"));
    // Still seven: merging the catalog again adds no duplicates.
    EXPECT_EQ(controller->catalog()["products"].size(), 7u);
}

TEST_F(Startup, ACurrentProjectWhoseRowWasDeletedOpensNewUnderTheSameId) {
    start();
    controller.reset();
    {
        ProjectStore store = readStore();
        // The setting names a project that has no row. The id is kept, and an empty project opens
        // under it.
        writeSetting(store, "currentProject", "geloescht");
    }
    start();
    EXPECT_EQ(controller->projectId(), "geloescht");
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json(""));
}

TEST_F(Startup, AStoredProjectThatNoLongerOpensLeavesItsRowAndStartsANewProject) {
    const struct {
        const char* content;
        // nullptr means that only the opening words of the status are checked for this content,
        // not the reason after them.
        const char* error;
    } cases[] = {
        {"[1]", "Gespeichertes Projekt ist kein JSON-Objekt."},
        {"{\"kind\":\"solkit.project\",\"schemaVersion\":999}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // Each case begins with a first start on an empty support folder.
        std::filesystem::remove_all(support);
        start();
        editCustomer("Familie Kaputt");
        controller->saveProjectNow();
        const std::string brokenId = controller->projectId();
        controller.reset();
        {
            ProjectStore store = readStore();
            // Replaces the content directly in the table, which is possible only after the
            // controller is gone and no save can write over it. The block closes the store again
            // before the next start.
            Statement(store.connection(), "UPDATE projects SET content=? WHERE id=?")
                .bind(1, c.content)
                .bind(2, brokenId)
                .run();
        }
        tick();
        start();
        const std::string prefix = "Zuletzt geöffnetes Projekt konnte nicht geöffnet werden: ";
        EXPECT_EQ(controller->status().rfind(prefix, 0), 0u) << controller->status();
        if (c.error != nullptr) {
            EXPECT_EQ(controller->status(), prefix + c.error);
        }
        // The new project needs its own id, otherwise its first save would overwrite the broken
        // row.
        EXPECT_NE(controller->projectId(), brokenId);
        EXPECT_EQ(controller->project()["meta"]["customerName"], Json(""));

        // The new project saves normally; the broken row stays as it was.
        editCustomer("Familie Neu");
        passAutosaveDelay();
        waitForSave();
        EXPECT_EQ(controller->status(), kStatusSaved);
        // The setting now points to the new project, so the next start no longer meets the broken
        // one.
        EXPECT_EQ(setting("currentProject"), std::optional<std::string>(controller->projectId()));
        ProjectStore store = readStore();
        Statement st(store.connection(), "SELECT content FROM projects WHERE id=?");
        st.bind(1, brokenId);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), c.content);
        // Released before the next case deletes the support folder.
        controller.reset();
    }
}

TEST_F(Startup, AStoreOfAnotherCompanyIsRefusedAndLeftByteIdentical) {
    std::filesystem::create_directories(support / kDefaultCompanyId);
    {
        ProjectStore store = openProjectStore(storePath());
        writeSetting(store, "companyId", "anderer-betrieb");
        writeSetting(store, "currentProject", "p1");
        // Closed before hashing, so that writes still held in the write-ahead log reach the main
        // file.
        closeProjectStore(store);
    }
    const std::string before = sha256Hex(fileBytes(storePath()));
    { openProjectStore(storePath()); }
    // Shows that opening alone leaves the bytes as they are, so a difference found after start()
    // would come from start-up itself.
    ASSERT_EQ(sha256Hex(fileBytes(storePath())), before) << "opening alone changes the file";
    try {
        start();
        // FAIL returns from the test at once, so the checks below run only after a refusal.
        FAIL() << "start-up passed";
    } catch (const std::exception& e) {
        EXPECT_EQ(startupErrorText(e),
                  "Vantero konnte nicht gestartet werden.\nDatenbank gehört zu einem anderen Kundenbetrieb.");
    }
    EXPECT_EQ(sha256Hex(fileBytes(storePath())), before);
    ProjectStore store = readStore();
    Statement st(store.connection(), "SELECT count(*) FROM products");
    st.step();
    // No products means that the refusal came before the catalog was merged into the store.
    EXPECT_EQ(st.int64(0), 0);
}

TEST_F(Startup, MalformedAssetsAndCompanyFilesEndStartUp) {
    // A single entry that is not an object is enough to refuse the whole list.
    writeBytes((assets / "form_fields.json").string(), R"([{"path": "meta.title"}, 3])");
    EXPECT_EQ(startupError(), "form_fields.json: Liste von JSON-Objekten erforderlich.");
    // Each damaged file is put right before the next is broken, so every step meets exactly one
    // fault.
    writeBytes((assets / "form_fields.json").string(), "[]");
    std::filesystem::remove(assets / "map_sources.json");
    EXPECT_EQ(startupError(), "Programmdatei fehlt oder ist nicht lesbar: map_sources.json");
    writeBytes((assets / "map_sources.json").string(), "[]");

    std::filesystem::create_directories(support);
    // The id becomes the name of the store's folder under support, so one that leads out of it is
    // refused; the last check confirms that no such folder was created.
    writeBytes((support / "company.json").string(), R"({"id": "../fremd", "name": "Betrieb"})");
    EXPECT_EQ(startupError(), "Firmenkennung in company.json ist kein gültiger Ordnername.");
    writeBytes((support / "company.json").string(), "{kaputt");
    EXPECT_EQ(startupError(), "Firmendatei company.json ist beschädigt.");
    EXPECT_FALSE(std::filesystem::exists(support / ".." / "fremd"));
}

TEST_F(Startup, TheCompanyFileNamesTheStoreAndTheProfile) {
    std::filesystem::create_directories(support);
    writeBytes((support / "company.json").string(),
               R"({"id": "solar-nord", "name": "Solar Nord", "profile": {"name": " Solar Nord GmbH ", "city": "Kiel"}})");
    start();
    EXPECT_TRUE(std::filesystem::exists(support / "solar-nord" / "vantero.sqlite"));
    // The spaces around the name are trimmed when the profile is read.
    EXPECT_EQ(controller->companyProfile()["name"], Json("Solar Nord GmbH"));
    // The company profile also fills the installer data of a new project.
    EXPECT_EQ(controller->project()["installer"]["city"], Json("Kiel"));
}

TEST_F(Startup, AStoredCompanyProfileThatFailsItsRulesEndsStartUp) {
    // A first good start creates the store, so the profile can then be replaced in its settings.
    start();
    controller.reset();
    {
        ProjectStore store = readStore();
        // Once trimmed, a name made only of spaces is empty and counts as missing.
        writeSetting(store, "reportInstaller", R"({"name": "   "})");
    }
    EXPECT_EQ(startupError(), "Firmenname fehlt.");
}

}  // namespace
}  // namespace vantero
