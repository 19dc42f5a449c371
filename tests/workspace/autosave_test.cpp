// The debounced background save: one save 450 ms after the last change,
// answers applied only while they still concern the shown state.
#include <gtest/gtest.h>

#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Records the controller's status at each notification, so a test can check the sequence and not
// just the final text. The listener is added after start(), which keeps the statuses of the start
// itself out of the list.
class Autosave : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        controller->addListener([this] { statuses.push_back(controller->status()); });
    }
    std::vector<std::string> statuses;
};

// Counts how often the controller asks for a daily backup, which should follow a successful save
// and not a failed one.
class CountingBackups final : public BackupScheduler {
public:
    void scheduleDailyBackup(WorkspaceController&) override { ++calls; }
    int calls = 0;
};

TEST_F(Autosave, TwoEditsWithinThePauseMakeOneSaveAfterTheSecond) {
    CountingBackups backups;
    controller->setBackupScheduler(&backups);
    editCustomer("Familie Ahrens");
    EXPECT_EQ(controller->status(), kStatusSaving);
    scheduler.advance(std::chrono::milliseconds(300));
    editCustomer("Familie Ahrens-Berg");
    // This is 749 ms after the first edit but only 449 ms after the second. A timer that kept
    // running from the first edit would have fired at 450 ms; the restarted one is due at 300 +
    // 450 = 750 ms.
    scheduler.advance(std::chrono::milliseconds(449));
    EXPECT_FALSE(controller->saveRunning());
    EXPECT_TRUE(controller->saveTimerPending());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(controller->saveRunning());
    waitForSave();

    EXPECT_EQ(controller->status(), kStatusSaved);
    // The first name never reached the store: both edits went into one version.
    EXPECT_EQ(versionCount(controller->projectId()), 1);
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], Json("Familie Ahrens-Berg"));
    EXPECT_EQ(setting("currentProject"), std::optional<std::string>(controller->projectId()));
    EXPECT_EQ(setting("pendingProjectSave"), std::nullopt);
    EXPECT_EQ(backups.calls, 1);
    EXPECT_EQ(statuses.back(), kStatusSaved);
}

TEST_F(Autosave, AChangeDuringARunningSaveDropsItsAnswerAndSavesAgain) {
    // Shared ownership keeps the gate alive for the worker, which waits on it from another thread.
    auto gate = std::make_shared<test::Gate>();
    controller->setSaveTask(gatedSave(gate));
    editCustomer("Erster Stand");
    passAutosaveDelay();
    dispatcher->runPending();  // the pass starts and its worker waits at the gate
    ASSERT_TRUE(controller->saveRunning());
    // Cleared while the first save hangs, so the list starts with the status set by the second
    // edit.
    statuses.clear();
    editCustomer("Zweiter Stand");
    // A change during a running save starts no second worker; it only leaves a mark that another
    // pass has to follow.
    EXPECT_TRUE(controller->saveAgainWanted());
    gate->open();
    waitForSave();

    // The first answer set no status; the second pass saved the newer state.
    EXPECT_EQ(statuses, (std::vector<std::string>{kStatusSaving, kStatusSaved}));
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], Json("Zweiter Stand"));
    // Dropping the first answer does not undo its commit, so both states are in the history.
    EXPECT_EQ(versionCount(controller->projectId()), 2);
    // The edit's own timer still fires; the unchanged project adds no version.
    passAutosaveDelay();
    waitForSave();
    EXPECT_EQ(versionCount(controller->projectId()), 2);
    EXPECT_EQ(controller->status(), kStatusSaved);
}

TEST_F(Autosave, AnInvalidProjectIsNotStoredAndTheErrorShows) {
    CountingBackups backups;
    controller->setBackupScheduler(&backups);
    // Written straight into the document, past the usual edit path, so the controller learns of it
    // only through markProjectChanged below.
    controller->project()["planningWorkflow"]["purpose"] = "falsch";
    std::string expected;
    try {
        // The expected sentence comes from the validator itself, so the test need not repeat its
        // wording.
        controller->documents().validateProjectDocument(controller->project());
    } catch (const FormatError& e) {
        expected = e.what();
    }
    // If the validator accepted the project, the comparisons below would run against an empty text
    // and prove nothing.
    ASSERT_FALSE(expected.empty());
    controller->markProjectChanged(false);
    passAutosaveDelay();
    waitForSave();
    EXPECT_EQ(controller->status(), kStatusSaveFailedPrefix + expected);
    EXPECT_EQ(test::errorText(controller->lastSaveError()), expected);
    EXPECT_EQ(storedProject(controller->projectId()), std::nullopt);
    EXPECT_EQ(backups.calls, 0);

    // The starting text differs from the expected one, so a callback that never runs is noticed.
    std::string reported = "nicht gemeldet";
    // The failure is not forgotten once shown: whoever waits for the save afterwards receives it
    // too.
    controller->awaitPendingSave([&](std::exception_ptr error) { reported = test::errorText(error); });
    waitForSave();
    EXPECT_EQ(reported, expected);
}

TEST_F(Autosave, AwaitPendingSaveFlushesAWaitingTimer) {
    editCustomer("Familie Jung");
    bool done = false;
    std::exception_ptr error;
    controller->awaitPendingSave([&](std::exception_ptr e) {
        done = true;
        error = e;
    });
    // The waiting timer is gone at once and the save runs without the clock moving; otherwise the
    // caller would have to sit out the pause.
    EXPECT_FALSE(controller->saveTimerPending());
    waitForSave();
    EXPECT_TRUE(done);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], Json("Familie Jung"));
}

TEST_F(Autosave, AFailureAfterASwitchOfProjectIsDropped) {
    auto gate = std::make_shared<test::Gate>();
    // Holds the worker until the project has been replaced, then fails, so the error arrives for a
    // project that is no longer shown.
    controller->setSaveTask([gate](const Json&, const Json&) -> Json {
        gate->wait();
        throw FormatError("Festplatte voll.");
    });
    editCustomer("Familie Alt");
    passAutosaveDelay();
    dispatcher->runPending();
    tick();
    controller->replaceCurrentProject(controller->documents().createProjectDocument());
    gate->open();
    waitForSave();
    // The late error belongs to the replaced project and must not appear as trouble with the new
    // one.
    EXPECT_EQ(controller->status(), kStatusSaved);
    EXPECT_EQ(controller->lastSaveError(), nullptr);
}

TEST_F(Autosave, AControllerClosedDuringASaveDropsTheAnswer) {
    auto gate = std::make_shared<test::Gate>();
    controller->setSaveTask(gatedSave(gate));
    editCustomer("Familie Ende");
    passAutosaveDelay();
    dispatcher->runPending();
    // Copied now, because the controller that knows the id is destroyed in the next step.
    const std::string id = controller->projectId();
    controller.reset();
    gate->open();
    // The worker still commits by its token; nothing on the main side runs.
    ASSERT_TRUE(dispatcher->runUntil([&] { return storedProject(id).has_value(); }));
    // The condition is never true, so this pumps the queue for the full 50 ms. An answer that
    // still reached for the destroyed controller would run here; the return value does not matter.
    dispatcher->runUntil([] { return false; }, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace vantero
