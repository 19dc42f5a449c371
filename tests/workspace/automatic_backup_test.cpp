/*
 * Drives the daily backup with a clock, a timer and a main-thread queue that move only when a test
 * moves them, while the copying itself writes real files. A save asks for a backup, the timer
 * starts it two seconds later, and its outcome takes effect once the dispatcher is pumped. The
 * setting lastAutoBackup decides whether the day is done, so the tests read it next to the status
 * and error texts.
 */
#include "workspace/automatic_backup.hpp"

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 2024-03-05T23:59:50.000Z
constexpr std::int64_t kLateEvening = 1709683190000000;

struct Host : AutomaticBackupHost {
    ProjectStore* store = nullptr;
    fs::path companyFolder;
    int notified = 0;
    const ProjectStore* backupStore() const override { return store; }
    bool hasActiveCompany() const override { return true; }
    // Resolved anew on each call, so a changed backupDirectory setting is seen even while a backup
    // runs.
    fs::path backupFolder() const override { return resolveBackupFolder(*store, companyFolder, "firma"); }
    void notifyBackupChanged() override { ++notified; }
};

struct AutomaticBackup : ::testing::Test {
    test::TempDir dir;
    FixedClock clock{kLateEvening};
    ScopedClock scoped{clock};
    // The scheduler gets the clock as well, so advancing the timer also moves the date that the
    // backup sees.
    ManualScheduler scheduler{&clock};
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    ProjectStore store = openProjectStore(dir.file("vantero.sqlite"));
    Host host;
    // Declared last and so destroyed first, while the host, store, dispatcher and scheduler it was
    // built with still exist.
    std::unique_ptr<AutomaticBackups> backups;

    void SetUp() override {
        host.store = &store;
        host.companyFolder = dir.path();
        backups = std::make_unique<AutomaticBackups>(host, scheduler, dispatcher);
    }
    void waitForBackup() {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(dispatcher->runUntil([&] { return !backups->running(); }));
    }
    std::size_t backupCount(const fs::path& folder) { return listBackupFiles(folder).size(); }
};

TEST_F(AutomaticBackup, OnePerUtcDayTwoSecondsAfterTheSave) {
    backups->scheduleDailyBackup();
    // The second request adds no second timer, so a burst of saves leads to one backup.
    backups->scheduleDailyBackup();
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.advance(1999ms);
    EXPECT_FALSE(backups->running());
    scheduler.advance(1ms);
    EXPECT_TRUE(backups->backupRunning());
    EXPECT_EQ(backups->backupStatus(), kBackupRunningStatus);
    waitForBackup();
    EXPECT_EQ(backups->backupStatus(), kBackupCurrentStatus);
    EXPECT_EQ(backups->backupError(), "");
    EXPECT_FALSE(backups->backupRunning());
    EXPECT_EQ(readSetting(store, "lastAutoBackup"), "2024-03-05");
    EXPECT_EQ(backupCount(dir.path() / "backups"), 1u);

    // Another save the same day: nothing; after midnight: the next one.
    backups->scheduleDailyBackup();
    // The stored date equals today's date, so no timer is set.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // The clock stood at 23:59:52 after the first two seconds; ten more make it 00:00:02 on 6
    // March, a new UTC day.
    scheduler.advance(10000ms);
    backups->scheduleDailyBackup();
    scheduler.advance(2000ms);
    waitForBackup();
    EXPECT_EQ(readSetting(store, "lastAutoBackup"), "2024-03-06");
    EXPECT_EQ(backupCount(dir.path() / "backups"), 2u);
}

TEST_F(AutomaticBackup, SwitchedOffMeansNoTimerAndNoBackup) {
    writeSetting(store, "autoBackup", "false");
    backups->scheduleDailyBackup();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // A direct start checks the setting too, not just the scheduling, and does not even create the
    // folder.
    backups->startAutomaticBackup();
    EXPECT_FALSE(backups->running());
    EXPECT_FALSE(fs::exists(dir.path() / "backups"));
}

TEST_F(AutomaticBackup, FolderChangedWhileRunningLeavesTheDayOpen) {
    backups->startAutomaticBackup();
    // The user picks another folder while the worker copies.
    writeSetting(store, "backupDirectory", (dir.path() / "nas").string());
    waitForBackup();
    // The copy is complete in the old folder, but the outcome is not accepted because the host now
    // resolves another one. The date stays unwritten, so the next save can schedule a backup for
    // the new folder.
    EXPECT_EQ(backupCount(dir.path() / "backups"), 1u);
    EXPECT_FALSE(readSetting(store, "lastAutoBackup"));
    EXPECT_EQ(backups->backupStatus(), kBackupRunningStatus) << "status stays as it was";
    backups->scheduleDailyBackup();
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(AutomaticBackup, FailureIsKeptAsStatusWithItsTypePrefix) {
    backups->setWriter([](const fs::path&, const fs::path&) -> BackupOutcome { throw FormatError(kBackupExists); });
    backups->startAutomaticBackup();
    waitForBackup();
    EXPECT_EQ(backups->backupError(), "Automatische Sicherung fehlgeschlagen: Sicherung existiert bereits.");
    EXPECT_EQ(backups->backupStatus(), backups->backupError());
    EXPECT_FALSE(readSetting(store, "lastAutoBackup"));
}

TEST_F(AutomaticBackup, PruningTroubleIsShownButTheDayCounts) {
    // This writer creates no file and only reports the outcome of a good copy with failed pruning.
    backups->setWriter([](const fs::path&, const fs::path& folder) {
        return BackupOutcome{folder / "Vantero-x.sqlite", std::string("Ältere Sicherungen konnten nicht entfernt werden: x")};
    });
    backups->startAutomaticBackup();
    waitForBackup();
    // Status and error are separate: the backup is current although the error text is filled.
    // Compare the failed copy above, where both hold the same text.
    EXPECT_EQ(backups->backupStatus(), kBackupCurrentStatus);
    EXPECT_EQ(backups->backupError(), "Ältere Sicherungen konnten nicht entfernt werden: x");
    EXPECT_EQ(readSetting(store, "lastAutoBackup"), "2024-03-05");
}

TEST_F(AutomaticBackup, FinishStartsTheDueBackupAndWaitsForIt) {
    backups->scheduleDailyBackup();
    bool finished = false;
    // The waiting timer is dropped and its backup starts now; the callback has to wait until the
    // dispatcher has handled the outcome.
    backups->finishBackups([&] { finished = true; });
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(backups->running());
    EXPECT_FALSE(finished);
    ASSERT_TRUE(dispatcher->runUntil([&] { return finished; }));
    EXPECT_EQ(backupCount(dir.path() / "backups"), 1u);

    bool again = false;
    // The day is recorded by now, so the callback runs inside the call. Callers must be ready for
    // both timings.
    backups->finishBackups([&] { again = true; });
    EXPECT_TRUE(again) << "nothing due: done at once";
}

}  // namespace
}  // namespace vantero
