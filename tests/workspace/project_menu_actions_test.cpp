// The project menu's actions on a started workspace with scripted dialogs:
// every switch stores the open project first, replaces it last and ends on
// section 0; a closed screen stops an action quietly.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "workspace/project_menu_actions.hpp"
#include "workspace/saved_projects_list.hpp"
#include "workspace/scripted_screen.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Runs menu actions that may end later than the call that starts them. The outcome is therefore
// kept in members, and a test can wait on the dispatcher until finished is set.
class ProjectMenuActions : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }

    // Starts an action; finished and error tell how it ended.
    void run(const std::string& key) {
        // Cleared before the start, so an earlier action's result cannot pass for this one's.
        finished = false;
        error.clear();
        runProjectMenuAction(*controller, screen, key, [this](std::exception_ptr e) {
            finished = true;
            error = test::errorText(e);
        });
    }

    // A second stored project next to the open one.
    std::string storeOther(const std::string& name) {
        // Writes a copy of the open project straight to the store under a fixed id, past the
        // controller, so the open project stays as it is. Calling it again replaces that entry.
        Json other = controller->project();
        other["meta"]["customerName"] = name;
        writeProjectMap(controller->store(), "anderes", other);
        return "anderes";
    }

    // The project document a store query would break on.
    void breakProject() { controller->project()["meta"]["customerName"] = 12; }

    // Shared with the action that is running. One test gives up its own reference midway to see
    // how the action ends without it.
    std::shared_ptr<test::ScriptedScreen> screen = std::make_shared<test::ScriptedScreen>();
    bool finished = false;
    std::string error;
};

TEST_F(ProjectMenuActions, NewProjectStoresTheOpenOneAndTakesTheWizardsDocument) {
    editCustomer("Familie Alt");
    const std::string old = controller->projectId();
    Json wizard = controller->documents().createProjectDocument("balcony");
    wizard["meta"]["customerName"] = "Familie Neu";
    screen->wizardResult = wizard;
    // Moves the clock on so that the new project gets a different id; with the clock standing it
    // would be given the same one.
    tick();
    run("new");
    EXPECT_TRUE(finished);
    EXPECT_EQ(error, "");
    EXPECT_NE(controller->projectId(), old);
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Neu"));
    EXPECT_EQ(storedProject(old).value()["meta"]["customerName"], Json("Familie Alt"));
    EXPECT_EQ(screen->sections, std::vector<int>{0});
    // The open project could be saved, so there was nothing to ask about discarding.
    EXPECT_TRUE(screen->questions.empty());

    // A cancelled wizard leaves everything.
    const std::string id = controller->projectId();
    // An empty result stands for a cancelled wizard. The id stays the same and no second jump to
    // section 0 is recorded.
    screen->wizardResult.reset();
    run("new");
    EXPECT_EQ(controller->projectId(), id);
    EXPECT_EQ(screen->sections.size(), 1u);
}

TEST_F(ProjectMenuActions, TheUntouchedProjectOfAFirstStartIsNotKeptBesideTheNextOne) {
    // A first start creates a project the user has not asked for. These rows check that it
    // disappears from the store when another one takes its place, unless it was edited or is
    // itself the project chosen.
    const struct Case {
        const char* name;
        const char* key;
        bool edited;
        // false: the clock stands, the next project is given the same id.
        bool newId;
        // The saved-projects dialog answers with the first project itself.
        bool chooseFirst;
    } cases[] = {
        {"new", "new", false, true, false},
        {"example", "example", false, true, false},
        {"saved project", "projects", false, true, false},
        {"new after an edit", "new", true, true, false},
        {"saved project after an edit", "projects", true, true, false},
        {"example under the same id", "example", false, false, false},
        {"the first project chosen again", "projects", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller goes first because it works on the store inside the folder that is
        // deleted next. Starting again on an empty folder gives every row a true first start.
        controller.reset();
        std::filesystem::remove_all(support);
        start();
        const std::string first = controller->projectId();
        ASSERT_TRUE(controller->currentProjectUntouched());
        if (c.edited) editCustomer("Familie Erst");
        Json wizard = controller->documents().createProjectDocument();
        wizard["meta"]["customerName"] = "Familie Neu";
        screen->wizardResult = wizard;
        // Stored in every row, chosen or not, so "anderes" is expected in the list each time.
        screen->chosenProject = storeOther("Familie Gespeichert");
        if (c.chooseFirst) screen->chosenProject = first;
        if (c.newId) tick();
        run(c.key);
        // Opening a saved project ends later than the call. Rows that are already finished pass
        // straight through.
        ASSERT_TRUE(dispatcher->runUntil([this] { return finished; }));
        EXPECT_EQ(error, "");
        // The id stays the same in two rows: where the clock stands still and where the first
        // project is chosen again. In both the right-hand side is true.
        EXPECT_EQ(controller->projectId() == first, !c.newId || c.chooseFirst);
        EXPECT_FALSE(controller->currentProjectUntouched());
        // Only what the user made or chose, and "anderes" stored beside it.
        std::set<std::string> ids;
        for (const Json& row : queryProjectList(controller->store())) ids.insert(row["id"].get<std::string>());
        // A set, so the row that opens "anderes" expects a single entry although the id is named
        // twice. Any extra id in the store is an untouched first project left behind.
        std::set<std::string> expected = {controller->projectId(), "anderes"};
        if (c.edited) {
            expected.insert(first);
            EXPECT_EQ(storedProject(first).value()["meta"]["customerName"], Json("Familie Erst"));
        }
        EXPECT_EQ(ids, expected);
    }
}

// A customer name that is a number makes the save fail, which is the case where "new" has to ask
// before it goes on.
TEST_F(ProjectMenuActions, NewProjectOffersToDiscardWhatCannotBeSaved) {
    breakProject();
    const std::string id = controller->projectId();
    screen->wizardResult = controller->documents().createProjectDocument();
    // Answers the coming question with no. The action then ends without an error and before the
    // wizard is shown.
    screen->confirmations = {false};
    run("new");
    EXPECT_EQ(error, "");
    ASSERT_EQ(screen->questions.size(), 1u);
    EXPECT_EQ(screen->questions[0],
              "Die aktuellen Eingaben können nicht gespeichert werden. Ungespeicherte Änderungen verwerfen und ein "
              "leeres Projekt anlegen?");
    EXPECT_EQ(screen->wizardShown, 0);
    EXPECT_EQ(controller->projectId(), id);

    // Confirmed, then the wizard is cancelled: the old project stays open.
    screen->confirmations = {true};
    screen->wizardResult.reset();
    run("new");
    EXPECT_EQ(screen->wizardShown, 1);
    EXPECT_EQ(controller->projectId(), id);
    // Agreeing to discard does not yet throw anything away. The old document is replaced after the
    // wizard has delivered a new one, so the unsaved value 12 is still there when the wizard is
    // cancelled.
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json(12));
}

TEST_F(ProjectMenuActions, TheExampleProjectOpensWithConfirmedPricesUnderANewId) {
    const std::string old = controller->projectId();
    tick();
    run("example");
    EXPECT_EQ(error, "");
    EXPECT_NE(controller->projectId(), old);
    EXPECT_EQ(controller->project()["meta"]["customerName"],
              controller->referenceData()["exampleProject"]["meta"]["customerName"]);
    // The review entry has to be filled in, as the example's prices count as confirmed.
    EXPECT_FALSE(controller->project()["economics"]["priceReview"].get<std::string>().empty());
    EXPECT_EQ(screen->sections, std::vector<int>{0});

    // A project that cannot be saved stops the action with its error.
    breakProject();
    // Where "new" offers to discard, "example" reports the failed save as its error and leaves the
    // open project in place.
    const std::string id = controller->projectId();
    run("example");
    EXPECT_NE(error, "");
    EXPECT_EQ(controller->projectId(), id);
}

TEST_F(ProjectMenuActions, OpeningAStoredProjectWaitsForTheSaveAndKeepsItsId) {
    const std::string other = storeOther("Familie Gespeichert");
    editCustomer("Familie Offen");
    const std::string open = controller->projectId();
    // The dialog's answer is set before the start, because the dialog appears once the save has
    // gone through, while the dispatcher runs.
    screen->chosenProject = other;
    run("projects");
    ASSERT_TRUE(dispatcher->runUntil([this] { return finished; }));
    EXPECT_EQ(error, "");
    // Unlike an import or the example, a stored project keeps its id. A copy under a new id would
    // leave two versions in the list.
    EXPECT_EQ(controller->projectId(), other);
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Gespeichert"));
    EXPECT_EQ(storedProject(open).value()["meta"]["customerName"], Json("Familie Offen"));
    EXPECT_EQ(screen->sections, std::vector<int>{0});

    // Later saves update that stored project.
    editCustomer("Familie Geändert");
    controller->saveProjectNow();
    EXPECT_EQ(storedProject(other).value()["meta"]["customerName"], Json("Familie Geändert"));

    // A project deleted meanwhile.
    screen->chosenProject = "weg";
    run("projects");
    ASSERT_TRUE(dispatcher->runUntil([this] { return finished; }));
    EXPECT_EQ(error, "Projekt nicht mehr vorhanden.");
    EXPECT_EQ(controller->projectId(), other);
}

TEST_F(ProjectMenuActions, AClosedScreenStopsQuietly) {
    storeOther("Familie Gespeichert");
    screen->chosenProject = "anderes";
    const std::string id = controller->projectId();
    run("projects");
    // The screen closes after the action has started and while the save is still awaited. The
    // action must look at the screen again before showing the dialog, which is why no dialog is
    // counted.
    screen->shown = false;
    ASSERT_TRUE(dispatcher->runUntil([this] { return finished; }));
    EXPECT_EQ(error, "");
    EXPECT_EQ(screen->projectDialogShown, 0);

    // Here the screen is closed from the beginning. Each action has to report its end at once and
    // without an error, so that a caller waiting for the callback is not left hanging.
    for (const char* key : {"new", "import", "export", "crm", "help"}) {
        run(key);
        EXPECT_TRUE(finished);
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(controller->projectId(), id);
    EXPECT_EQ(screen->wizardShown, 0);
    EXPECT_EQ(screen->files.asked, 0);
    EXPECT_TRUE(screen->saved.empty());
    EXPECT_TRUE(screen->pages.empty());

    // The screen itself gone while the save is awaited.
    screen->shown = true;
    run("projects");
    // Drops the test's reference while the action waits for the save. The action still has to call
    // back, and it must not open the chosen project.
    screen.reset();
    ASSERT_TRUE(dispatcher->runUntil([this] { return finished; }));
    EXPECT_EQ(controller->projectId(), id);
}

TEST_F(ProjectMenuActions, PagesOfOtherWorkspacesOpenThroughTheScreen) {
    run("demo");
    EXPECT_EQ(screen->pages, std::vector<std::string>{"demo"});
    // Opening the page does not end the action. It ends when the page calls pageDone, with nullptr
    // for success or with the exception that becomes the action's error.
    EXPECT_FALSE(finished);
    screen->pageDone(nullptr);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(screen->sections.empty());

    // After the CRM take-over the workspace stands on section 0.
    run("crm");
    screen->pageDone(nullptr);
    EXPECT_EQ(screen->sections, std::vector<int>{0});
    run("crm");
    screen->pageDone(std::make_exception_ptr(FormatError("CRM nicht erreichbar.")));
    EXPECT_EQ(error, "CRM nicht erreichbar.");
    // Still the one entry from the successful take-over: a failed one does not move the workspace
    // to section 0.
    EXPECT_EQ(screen->sections.size(), 1u);

    // An unknown key ends without an error and opens nothing. The three pages counted are "demo"
    // once and "crm" twice.
    run("unbekannt");
    EXPECT_TRUE(finished);
    EXPECT_EQ(error, "");
    EXPECT_EQ(screen->pages.size(), 3u);

    std::vector<std::string> keys;
    // Fixes both the entries and their order in the menu. "new" is an action too but has no entry
    // in this table.
    for (const auto& entry : kProjectMenuEntries) keys.emplace_back(entry.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"demo", "projects", "vorort", "crm", "import", "transfer", "export",
                                              "example", "settings", "backup", "restore", "programUpdate", "help"}));
}

// The dialog's list state over the real store.
class SavedProjects : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        // Puts the open project into the store, so it counts as one row in the numbers below.
        controller->saveProjectNow();
    }
    // The ids start at p1000 and are the same on each call, so a second call overwrites the
    // earlier projects and adds those beyond them. After 99 and then 100 the store holds 100 of
    // them plus the open project.
    void storeProjects(int count) {
        Json project = controller->project();
        for (int i = 0; i < count; ++i) {
            project["meta"]["customerName"] = test::numbered("Kunde ", i);
            writeProjectMap(controller->store(), test::numbered("p", 1000 + i), project);
        }
    }
};

TEST_F(SavedProjects, PagesOfOneHundredRows) {
    storeProjects(99);  // with the open project: 100
    {
        SavedProjectsList list(*controller);
        EXPECT_EQ(list.rows().size(), 100u);
        // A full page does not by itself mean that there is more: with exactly 100 projects
        // nothing follows.
        EXPECT_FALSE(list.hasMore());
    }
    storeProjects(100);  // 101 now
    SavedProjectsList list(*controller);
    EXPECT_EQ(list.rows().size(), 100u);
    EXPECT_TRUE(list.hasMore());
    // Adds the next page to the rows already loaded, giving 101 and not just the one row of the
    // second page.
    list.loadProjectListPage(true);
    EXPECT_EQ(list.rows().size(), 101u);
    EXPECT_FALSE(list.hasMore());
}

TEST_F(SavedProjects, TheSearchRuns180MsAfterTheLastKeystroke) {
    storeProjects(3);
    SavedProjectsList list(*controller);
    int applied = 0;
    list.searchApplied = [&] { ++applied; };
    list.onProjectSearchChanged("K");
    scheduler.advance(std::chrono::milliseconds(100));
    // Typed at 100 ms, this restarts the wait. The first timer would have fired at 180 ms; now
    // nothing may happen up to 279 ms and the search runs at 280 ms. Until then the old text and
    // all four rows stay.
    list.onProjectSearchChanged("Kunde 2");
    scheduler.advance(std::chrono::milliseconds(179));
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(list.searchText(), "");
    EXPECT_EQ(list.rows().size(), 4u);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(list.searchText(), "Kunde 2");
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0]["name"], Json("Kunde 2"));

    list.onProjectSearchChanged("Niemand");
    scheduler.advance(kProjectSearchDelay);
    EXPECT_TRUE(list.rows().empty());

    // A closed dialog's timer never fires.
    auto closing = std::make_unique<SavedProjectsList>(*controller);
    closing->onProjectSearchChanged("Kunde");
    // Destroys the list with its timer still pending. If the timer were left in the scheduler, the
    // advance below would call into an object that no longer exists.
    closing.reset();
    EXPECT_NO_THROW(scheduler.advance(kProjectSearchDelay));
}

TEST_F(SavedProjects, DeletingTheOpenProjectListsItsEmptySuccessor) {
    storeProjects(1);
    SavedProjectsList list(*controller);
    ASSERT_EQ(list.rows().size(), 2u);
    // Gives the successor an id different from that of the project being deleted.
    tick();
    list.deleteProject(controller->projectId());
    // The count stays at two because deleting the open project creates an empty one in its place,
    // so the workspace still has a project open. The names show which two are left.
    ASSERT_EQ(list.rows().size(), 2u);
    std::vector<std::string> names;
    for (const Json& row : list.rows()) names.push_back(row["name"].get<std::string>());
    EXPECT_NE(std::find(names.begin(), names.end(), "Unbenanntes Projekt"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Kunde 0"), names.end());
}

TEST(SavedProjectRows, TitleSubtitleAndDeleteQuestion) {
    // 2026-03-15T12:30:00Z at UTC+1.
    FixedClock clock(1773577800000000LL, 3600);
    ScopedClock scoped(clock);
    const Json full = parseJson(R"({"id":"a","name":"Familie Sonne","variant_name":"Süd","project_no":"P-17",
        "street":"Hauptstr. 1","city":"Kiel","updated":"2026-03-15T12:30:00.000Z"})");
    EXPECT_EQ(projectRowTitle(full), "Familie Sonne · Süd");
    // Filled fields are joined with a middle dot, and the stored UTC time of 12:30 is shown as
    // 13:30 at the clock's offset of 3600 seconds.
    EXPECT_EQ(projectRowSubtitle(full), "Nr. P-17 · Hauptstr. 1 · Kiel · 15.03.2026 · 13:30");
    EXPECT_EQ(deleteProjectQuestion(full), "Projekt „Familie Sonne“ endgültig aus der lokalen Datenbank löschen?");

    const Json bare = parseJson(R"({"id":"b","name":"Kunde","variant_name":null,"project_no":"","street":null,
        "city":"","updated":"2026-12-31T23:59:00Z"})");
    EXPECT_EQ(projectRowTitle(bare), "Kunde");
    // Null and empty fields drop out together with their separators. One minute before midnight
    // UTC on 31 December is already 00:59 on 1 January here, so the date must be taken after the
    // offset is applied.
    EXPECT_EQ(projectRowSubtitle(bare), "01.01.2027 · 00:59");
    const Json unreadable = parseJson(R"({"id":"c","name":"Kunde","updated":"gestern"})");
    // A time that cannot be read is left out and does not throw, so one bad entry cannot keep the
    // list from being shown.
    EXPECT_EQ(projectRowSubtitle(unreadable), "");
}

}  // namespace
}  // namespace vantero
