/*
 * Drives automatic, manual, pre-update and pre-restore backups with a controllable clock and
 * scheduler, and waits for background work by running the dispatcher until a condition holds. A
 * stored edit makes the day's automatic backup due two seconds later; manual backups, program
 * updates and restores first store the open edits. The restore tests build on a fixture with one
 * backup of an older state and a newer live state, then compare store, project, revisions and
 * backup files before and after. Since a due automatic backup also writes a file and a setting,
 * tests that compare exact states let it finish first.
 */
#include "workspace/workspace_backups.hpp"

#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "workspace/backup_fixture.hpp"
#include "workspace/files.hpp"
#include "workspace/update_signing.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Matches the end of the file name, for example "-automatisch.sqlite" in
// "Vantero-2026-03-15T12-00-02.450Z-automatisch.sqlite". The leading hyphen stops a reason from
// matching the tail of a longer word, and the strict size comparison both requires a stamp in
// front and keeps the subtraction from wrapping.
bool hasReason(const fs::path& file, const std::string& reason) {
    const std::string name = file.filename().string();
    const std::string tail = "-" + reason + ".sqlite";
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

std::size_t countReason(const std::vector<fs::path>& files, const std::string& reason) {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [&](const fs::path& f) { return hasReason(f, reason); }));
}

class WorkspaceBackupsTest : public test::WorkspaceFixture {
protected:
    std::unique_ptr<WorkspaceBackups> backups;

    // Takes the place of the plain start() of the base fixture: the controller and the backups
    // come from one call and belong together, so both are taken over from it.
    void startWithBackups() {
        StartedWorkspace started = startWorkspaceWithBackups(assets, support, scheduler, dispatcher);
        controller = std::move(started.controller);
        backups = std::move(started.backups);
    }

    void TearDown() override {
        // A backup may still be running when a test ends, so it is waited for before the object
        // goes away. The null check covers a test that never got as far as starting. The backups
        // are released before the base fixture takes down the rest.
        if (backups) waitForBackups();
        backups.reset();
        WorkspaceFixture::TearDown();
    }

    fs::path backupFolder() const { return support / kDefaultCompanyId / "backups"; }
    std::vector<fs::path> backupFiles() const { return listBackupFiles(backupFolder()); }

    // Runs the dispatcher until no backup is active; it does not start one that is only scheduled.
    // A failed ASSERT leaves just this helper, not the calling test.
    void waitForBackups() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return !backups->backupRunning(); }));
    }

    // An edit of the customer, stored by the autosave.
    void saveCustomer(const std::string& name) {
        editCustomer(name);
        passAutosaveDelay();
        waitForSave();
        // Checked here so that a test never goes on from an edit that was not stored. The
        // two-second backup delay has not been run down at this point, so an automatic backup that
        // became due is still pending.
        ASSERT_EQ(controller->status(), kStatusSaved);
    }

    // Sets the profile in both places a restore has to replace: the stored setting, which a backup
    // copies, and the controller's copy in memory.
    void useProfile(const std::string& name) {
        const Json profile = test::companyProfileNamed(name);
        writeSetting(controller->store(), "reportInstaller", writeJson(profile));
        controller->setCompanyProfile(profile);
    }

    // Runs the screen's restore flow to its end; the error text or "".
    std::string restore(const fs::path& file, RestoreHook hook = {}, bool answer = true) {
        bool finished = false;
        std::exception_ptr error;
        // The second argument stands in for the user's confirmation and gives the fixed answer;
        // the third reports the end. A declined restore also ends through it, without an error, so
        // the result is "" just as after a success.
        backups->verifyAndRestoreBackup(
            file, [answer](const fs::path&, const VerifiedBackup&) { return answer; },
            [&](std::exception_ptr e) {
                finished = true;
                error = e;
            },
            std::move(hook));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(dispatcher->runUntil([&] { return finished; }));
        return test::errorText(error);
    }

    // Dumps the store as readStore() delivers it, not through the controller's own store object,
    // so changes visible only inside the controller would not show up here.
    std::string storeFileContent() const { return test::dumpStore(readStore()); }
};

TEST_F(WorkspaceBackupsTest, SaveSchedulesTheDailyBackupTwoSecondsLaterOncePerUtcDay) {
    startWithBackups();
    int notified = 0;
    controller->addListener([&] { ++notified; });
    EXPECT_FALSE(backups->backupTimerPending());

    saveCustomer("Familie Weiß");
    EXPECT_TRUE(backups->backupTimerPending());
    // 1999 ms must not be enough and one more must be, which pins the delay to exactly 2000 ms.
    scheduler.advance(1999ms);
    EXPECT_FALSE(controller->backupRunning);
    // Counted just before the last millisecond, so that the increase can only come from the start
    // of the backup.
    const int before = notified;
    scheduler.advance(1ms);
    EXPECT_TRUE(controller->backupRunning);
    EXPECT_EQ(controller->backupStatus, kBackupRunningStatus);
    EXPECT_GT(notified, before);
    waitForBackups();
    EXPECT_FALSE(controller->backupRunning);
    EXPECT_EQ(controller->backupStatus, kBackupCurrentStatus);
    EXPECT_EQ(controller->backupError, "");
    EXPECT_EQ(setting("lastAutoBackup"), "2026-03-15");
    ASSERT_EQ(backupFiles().size(), 1u);
    // The stamp is in UTC and includes the two seconds that were just waited out.
    EXPECT_EQ(backupFiles()[0].filename(), "Vantero-2026-03-15T12-00-02.450Z-automatisch.sqlite");

    // A second save the same day: no timer; the first save after midnight: the next backup.
    saveCustomer("Familie Weiß-Nord");
    EXPECT_FALSE(backups->backupTimerPending());
    // Twelve hours in microseconds, 43,200,000,000, which needs the 64-bit literal. It moves the
    // clock from shortly after noon to shortly after midnight on 2026-03-16, so the recorded day
    // no longer matches.
    clock.advanceMicros(12LL * 3600 * 1000000);
    saveCustomer("Familie Nord");
    EXPECT_TRUE(backups->backupTimerPending());
    scheduler.advance(2000ms);
    waitForBackups();
    EXPECT_EQ(setting("lastAutoBackup"), "2026-03-16");
    EXPECT_EQ(countReason(backupFiles(), kBackupReasonAutomatic), 2u);
}

TEST_F(WorkspaceBackupsTest, FinishBackupsRunsTheDueBackupAtOnceBeforeExit) {
    startWithBackups();
    editCustomer("Familie Weiß");
    bool done = false;
    std::exception_ptr error;
    // The scheduler is not advanced here: neither the autosave delay nor the two-second backup
    // delay has passed. The flush itself has to store the edit, run the backup that this save
    // makes due and leave no timer behind.
    backups->flushBeforeExit([&](std::exception_ptr e) {
        done = true;
        error = e;
    });
    ASSERT_TRUE(dispatcher->runUntil([&] { return done; }));
    EXPECT_FALSE(error);
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], "Familie Weiß");
    EXPECT_FALSE(backups->backupTimerPending());
    EXPECT_EQ(countReason(backupFiles(), kBackupReasonAutomatic), 1u);
}

TEST_F(WorkspaceBackupsTest, BackupNowSavesFirstAndWritesNoBackupWhenTheSaveFails) {
    startWithBackups();
    editCustomer("Familie Weiß");
    const BackupOutcome outcome = backups->backupNow();
    EXPECT_TRUE(hasReason(outcome.file, kBackupReasonManual));
    EXPECT_EQ(outcome.file.parent_path(), backupFolder());
    EXPECT_EQ(std::string(kBackupCreatedPrefix) + outcome.file.string(),
              "Sicherung erstellt: " + (backupFolder() / outcome.file.filename()).string());
    EXPECT_EQ(controller->status(), kStatusSaved);
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], "Familie Weiß");
    // The save counts as the day's first: the automatic backup is due.
    EXPECT_TRUE(backups->backupTimerPending());

    tick();
    // Puts a number where the name belongs, directly in the document, so that the save fails. The
    // count below stays at the one backup from before, which shows that the save comes first and
    // its failure ends the call.
    controller->project()["meta"]["customerName"] = 7;
    EXPECT_THROW(backups->backupNow(), std::exception);
    EXPECT_EQ(backupFiles().size(), 1u);
}

TEST_F(WorkspaceBackupsTest, ProgramUpdateBackupOnlyAfterThePackagePassed) {
    startWithBackups();
    editCustomer("Familie Weiß");
    const test::TestPublisher publisher;
    const ProgramUpdateContext context = test::testUpdateContext(publisher);
    const std::string package = dir.file("paket.zip");
    test::writeBytes(package, "PK-Programm");
    Json payload = test::updatePayload();
    // 11 is the true length of "PK-Programm", so the size fits and only the hash is wrong.
    payload["bytes"] = 11;
    payload["sha256"] = std::string(64, '0');

    EXPECT_EQ(test::errorText([&] { backups->confirmProgramUpdate(payload, package, context); }),
              "Programmpaket wurde verändert oder gehört nicht zu diesem Update.");
    EXPECT_TRUE(backupFiles().empty());
    // The refusal comes before the save as well as before the backup: the edit is still only in
    // memory.
    EXPECT_FALSE(storedProject(controller->projectId()));

    // With the matching hash the same call goes through, stores the edit and then writes the
    // backup.
    payload["sha256"] = fileSha256(package);
    const BackupOutcome outcome = backups->confirmProgramUpdate(payload, package, context);
    EXPECT_TRUE(hasReason(outcome.file, kBackupReasonBeforeProgramUpdate));
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], "Familie Weiß");
}

// The store as the backup saw it, and a later state that the restore replaces.
class RestoreThroughController : public WorkspaceBackupsTest {
protected:
    std::string projectId;
    fs::path backupFile;

    // The order matters: profile and customer are stored before the backup so that it contains
    // both, and both are replaced afterwards so that a restore has something to change back. The
    // automatic backup made due by these saves is still pending when a test begins.
    void SetUp() override {
        WorkspaceBackupsTest::SetUp();
        startWithBackups();
        useProfile("Solar Nord Sicherung");
        saveCustomer("Familie Weiß");
        projectId = controller->projectId();
        backupFile = backups->backupNow().file;

        tick();
        useProfile("Solar Nord Heute");
        saveCustomer("Öztürk");
    }

    // No save or backup is due any more, so settling changes nothing.
    void settle() {
        // Lets the pending automatic backup run now. Otherwise it would run during the restore and
        // add a file and the lastAutoBackup setting, which would upset the before and after
        // comparisons. The assertion confirms that the day is recorded.
        scheduler.advance(2000ms);
        waitForBackups();
        ASSERT_EQ(setting("lastAutoBackup"), "2026-03-15");
    }
};

TEST_F(RestoreThroughController, RestoreReplacesProjectProfileCatalogAndCaches) {
    // Fills the comparison, screen and roof caches by hand. They belong to the state being
    // replaced, so the restore has to empty them and raise the revisions that tell dependents to
    // refresh.
    controller->variantResults = std::make_shared<const Json>(Json::array({Json::object({{"id", projectId}})}));
    controller->comparingVariants = true;
    const std::int64_t comparison = controller->variantRevision();
    controller->screenStates[projectId] = Json::object({{"search", "Wechselrichter"}});
    controller->roofCache.layouts.emplace_back("k", Json::object());
    const std::int64_t generation = controller->roofCache.generation;
    const std::int64_t companyRevision = controller->companyRevision();
    const std::int64_t editRevision = controller->editRevision();
    const std::int64_t calculationRevision = controller->calculationRevision();
    int notified = 0;
    controller->addListener([&] { ++notified; });

    EXPECT_EQ(restore(backupFile), "");

    EXPECT_EQ(controller->status(), kRestoredStatus);
    EXPECT_GT(notified, 0);
    EXPECT_EQ(controller->projectId(), projectId);
    EXPECT_EQ(controller->project()["meta"]["customerName"], "Familie Weiß");
    EXPECT_EQ(controller->project()["installer"]["name"], "Solar Nord Sicherung");
    EXPECT_EQ(controller->companyProfile()["name"], "Solar Nord Sicherung");
    EXPECT_EQ(controller->documents().companyProfile()["name"], "Solar Nord Sicherung");
    EXPECT_EQ(controller->documents().createProjectDocument()["installer"]["name"], "Solar Nord Sicherung");
    EXPECT_FALSE(controller->variantResults);
    EXPECT_FALSE(controller->comparingVariants);
    EXPECT_GT(controller->variantRevision(), comparison);
    EXPECT_TRUE(controller->screenStates.empty());
    EXPECT_TRUE(controller->roofCache.layouts.empty());
    EXPECT_EQ(controller->roofCache.generation, generation + 1);
    // Exactly one step each: the restore counts as a single change, not one per replaced part.
    EXPECT_EQ(controller->companyRevision(), companyRevision + 1);
    EXPECT_EQ(controller->editRevision(), editRevision + 1);
    EXPECT_EQ(controller->calculationRevision(), calculationRevision + 1);
    // The restored project already matches the store, so it must not count as an unsaved edit.
    EXPECT_FALSE(controller->saveTimerPending());

    // The store holds the backup's rows; the due automatic backup ran first,
    // the safety backup holds the state before, the restored file stays.
    EXPECT_EQ(storedProject(projectId).value()["meta"]["customerName"], "Familie Weiß");
    EXPECT_EQ(setting("reportInstaller"), writeJson(test::companyProfileNamed("Solar Nord Sicherung")));
    // The settings come from the backup, which was made before an automatic backup had recorded
    // its day. The entry is therefore gone although an automatic backup ran during this restore,
    // and the next save makes one due again.
    EXPECT_FALSE(setting("lastAutoBackup"));
    const std::vector<fs::path> files = backupFiles();
    EXPECT_TRUE(fs::exists(backupFile));
    EXPECT_EQ(countReason(files, kBackupReasonAutomatic), 1u);
    ASSERT_EQ(countReason(files, kBackupReasonBeforeRestore), 1u);
    // The iterator may be dereferenced because the assertion above stops the test unless exactly
    // one such file exists.
    const fs::path safety = *std::find_if(files.begin(), files.end(), [](const fs::path& f) {
        return hasReason(f, kBackupReasonBeforeRestore);
    });
    // Opens the safety backup like any other backup and looks for the newer customer in its
    // project row, so the state replaced by the restore can be recovered from it.
    const VerifiedBackup before = backups->verifyBackup(safety);
    ASSERT_EQ(before.projects.rows.size(), 1u);
    EXPECT_NE(sqlValueText(before.projects.rows[0][1]).find("Öztürk"), std::string::npos);

    // The next save stores the restored project and makes the day's backup again.
    saveCustomer("Familie Weiß-Nord");
    EXPECT_EQ(storedProject(projectId).value()["meta"]["customerName"], "Familie Weiß-Nord");
    EXPECT_TRUE(backups->backupTimerPending());
}

TEST_F(RestoreThroughController, AnsweringNoChangesNothing) {
    // Without this a due automatic backup could change the file count or the store, and the test
    // could not tell that from an effect of the declined restore.
    settle();
    const std::string storeBefore = storeFileContent();
    const std::string projectBefore = writeJson(controller->project());
    const std::size_t files = backupFiles().size();
    EXPECT_EQ(restore(backupFile, {}, false), "");
    EXPECT_EQ(storeFileContent(), storeBefore);
    EXPECT_EQ(writeJson(controller->project()), projectBefore);
    EXPECT_EQ(backupFiles().size(), files);
}

TEST_F(RestoreThroughController, ARestoreThatFailsAtAnyStepLeavesStoreAndProjectAsTheyWere) {
    settle();
    // One place to fail at. The detail is empty except for CopyTable, where it names the table, so
    // that each table gets its own run.
    struct Row {
        RestoreStep step;
        const char* detail;
    };
    const Row rows[] = {
        {RestoreStep::CheckCompany, ""},   {RestoreStep::Settle, ""},         {RestoreStep::LoadReceipt, ""},
        {RestoreStep::OpenStaging, ""},    {RestoreStep::LoadTables, ""},     {RestoreStep::ApplyReceipt, ""},
        {RestoreStep::LoadCatalog, ""},    {RestoreStep::LoadProject, ""},    {RestoreStep::CompanyProfile, ""},
        {RestoreStep::PrepareProject, ""}, {RestoreStep::CarrySettings, ""},  {RestoreStep::SafetyBackup, ""},
        {RestoreStep::CopyTable, "projects"}, {RestoreStep::CopyTable, "products"},
        {RestoreStep::CopyTable, "settings"}, {RestoreStep::CopyTable, "project_history"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.step));
        SCOPED_TRACE(row.detail);
        tick();
        // Taken anew in each round, because the rounds share one workspace and each must be
        // measured against the state it started from.
        const std::string storeBefore = storeFileContent();
        const std::string projectBefore = writeJson(controller->project());
        const std::string catalogBefore = writeJson(controller->catalog());
        const std::string statusBefore = controller->status();
        const std::int64_t companyRevision = controller->companyRevision();
        const std::int64_t editRevision = controller->editRevision();
        bool reached = false;
        const RestoreHook hook = [&](RestoreStep step, std::string_view detail) {
            // Throws only at the step of this row and lets the others pass. The reached flag
            // guards against a row whose step is never reported.
            if (step != row.step || detail != row.detail) return;
            reached = true;
            throw FormatError("Datenträger nicht bereit.");
        };

        EXPECT_EQ(restore(backupFile, hook), "Datenträger nicht bereit.");
        EXPECT_TRUE(reached);
        // Compared twice, once as read separately and once through the controller's own store, so
        // that neither may show a half-finished restore. For the CopyTable rows this means that
        // tables already copied are undone too. The number of backup files is not compared.
        EXPECT_EQ(storeFileContent(), storeBefore);
        EXPECT_EQ(test::dumpStore(controller->store()), storeBefore);
        EXPECT_EQ(writeJson(controller->project()), projectBefore);
        EXPECT_EQ(writeJson(controller->catalog()), catalogBefore);
        EXPECT_EQ(controller->projectId(), projectId);
        EXPECT_EQ(controller->companyProfile()["name"], "Solar Nord Heute");
        EXPECT_EQ(controller->status(), statusBefore);
        EXPECT_EQ(controller->companyRevision(), companyRevision);
        EXPECT_EQ(controller->editRevision(), editRevision);
        EXPECT_TRUE(fs::exists(backupFile));
    }

    // After all of that the same backup still restores.
    tick();
    // Shows that the failed rounds left nothing behind that blocks a later restore, and that the
    // backup file itself is still usable.
    EXPECT_EQ(restore(backupFile), "");
    EXPECT_EQ(controller->project()["meta"]["customerName"], "Familie Weiß");
}

TEST_F(RestoreThroughController, AFailedSaveEndsTheRestoreBeforeAnythingChanges) {
    settle();
    const std::string storeBefore = storeFileContent();
    // Makes the save fail without touching the store file. The edit that follows is still unsaved
    // when the restore begins, so the restore has to save first and meets this error.
    controller->setSaveTask([](const Json&, const Json&) -> Json { throw FormatError("Platte voll."); });
    editCustomer("Öztürk-Nord");
    const std::string projectBefore = writeJson(controller->project());
    const std::size_t files = backupFiles().size();

    EXPECT_EQ(restore(backupFile), "Platte voll.");
    // The status carries the prefix of a failed save, while the restore reports the bare error
    // text.
    EXPECT_EQ(controller->status(), "Speichern fehlgeschlagen: Platte voll.");
    // The failed autosave leaves its own token behind, as every failed autosave does.
    std::string storeAfter = storeFileContent();
    const std::size_t token = storeAfter.find("pendingProjectSave|");
    ASSERT_NE(token, std::string::npos);
    // Cuts the token's entry including its line break. With the token at position 40 and the break
    // at 75 the length is 75 + 1 - 40 = 36. What remains must equal the dump from before.
    storeAfter.erase(token, storeAfter.find('\n', token) + 1 - token);
    EXPECT_EQ(storeAfter, storeBefore);
    EXPECT_EQ(writeJson(controller->project()), projectBefore);
    EXPECT_EQ(backupFiles().size(), files);
}

TEST_F(RestoreThroughController, ABackupOfAnotherCompanyIsRefusedBeforeTheSave) {
    settle();
    VerifiedBackup backup = backups->verifyBackup(backupFile);
    for (auto& row : backup.settings.rows) {
        // Changes the company only in the verified copy in memory, where row[0] is the setting's
        // key and row[1] its value. The backup file keeps its own company.
        if (sqlValueText(row[0]) == "companyId") row[1] = SqlValue(std::string("anderer-betrieb"));
    }
    editCustomer("Öztürk-Nord");
    bool done = false;
    std::exception_ptr error;
    backups->restoreVerifiedBackup(std::move(backup), [&](std::exception_ptr e) {
        done = true;
        error = e;
    });
    // The dispatcher is not run here, so the refusal must be reported before restoreVerifiedBackup
    // returns.
    EXPECT_TRUE(done);
    EXPECT_EQ(test::errorText(error), kRestoreForeignCompany);
    // The autosave of the edit is still waiting, which shows that the company check comes before
    // the save.
    EXPECT_TRUE(controller->saveTimerPending());
}

TEST_F(RestoreThroughController, TheRestoredFileOutlivesThePruningOfItsRestore) {
    // The backup to restore is the oldest of 30; the due automatic backup and
    // the safety backup each push one more file over the limit.
    for (int k = 1; k < static_cast<int>(kBackupsKept); ++k) {
        tick();
        createManualBackup(controller->store(), backupFolder(), kBackupReasonManual);
    }
    // These three conditions give the test its meaning: the folder is exactly full, the list runs
    // from newest to oldest with the wanted file last, and an automatic backup is still due. If
    // one did not hold, pruning might never reach the file.
    ASSERT_EQ(backupFiles().size(), kBackupsKept);
    ASSERT_EQ(backupFiles().back(), backupFile);
    ASSERT_TRUE(backups->backupTimerPending());

    EXPECT_EQ(restore(backupFile), "");
    EXPECT_TRUE(fs::exists(backupFile));
    // The manifest beside the backup must survive as well, not just the database file.
    EXPECT_TRUE(fs::exists(backupManifestPath(backupFile)));
    EXPECT_EQ(countReason(backupFiles(), kBackupReasonAutomatic), 1u);
    EXPECT_EQ(countReason(backupFiles(), kBackupReasonBeforeRestore), 1u);
}

}  // namespace
}  // namespace vantero
