/*
 * Runs restoreBackup on a real store and checks what is replaced, what survives and what is handed
 * to the target. The tests take and verify a backup, usually change the store afterwards, and then
 * restore. Where a restore has to fail, a dump of the store from before is compared with one from
 * after, and the target must not have adopted anything. Steps inside the restore are reached
 * through its hook, which can throw at a chosen point.
 */
#include "workspace/backup_restore.hpp"

#include "backup_fixture.hpp"
#include "workspace/files.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using test::errorText;

struct BackupRestore : test::BackupStoreFixture {
    test::FakeRestoreTarget target{store, companyFolder};

    // Verification yields the rows that restoreBackup works with, so each test passes through here
    // before restoring.
    VerifiedBackup verified(const fs::path& file) {
        return verifyBackupFile(file, test::backupDocuments(), test::kCompany);
    }

    // After the backup: another customer, another current project, other
    // installation settings.
    void changeStoreAfterBackup() {
        deleteStoredProject(store, "p1");
        test::storeProject(store, "p3", "Neukunde Schmidt");
        writeSetting(store, "currentProject", "p3");
        writeSetting(store, "reportInstaller", writeJson(test::companyProfileNamed("Solar Nord heute")));
        writeSetting(store, "backupDirectory", (dir.path() / "nas").string());
        writeSetting(store, "autoBackup", "false");
        writeSetting(store, "lastAutoBackup", "2024-03-05");
        writeSetting(store, "pendingProjectSave", "token");
    }
};

TEST_F(BackupRestore, RestoreReplacesStoreContentAndKeepsInstallationSettings) {
    // The backup carries its own backup directory and date, so the checks below can tell the
    // backup's values from the installation's. For the directory, "alt" is in the backup and "nas"
    // in the store, and "nas" has to win.
    writeSetting(store, "backupDirectory", (dir.path() / "alt").string());
    writeSetting(store, "lastAutoBackup", "2024-03-01");
    const fs::path file = createManualBackup(store, backupFolder(), kBackupReasonManual).file;
    const VerifiedBackup backup = verified(file);
    changeStoreAfterBackup();
    // Taken after the changes, since this is the state the safety backup has to hold.
    const std::string before = test::dumpStore(store);

    restoreBackup(target, backup);

    EXPECT_EQ(target.settled, 1);
    EXPECT_EQ(readSetting(store, "backupDirectory"), (dir.path() / "nas").string());
    EXPECT_EQ(readSetting(store, "autoBackup"), "false");
    // Neither date survives: not 2024-03-01 from the backup and not 2024-03-05 from the store.
    EXPECT_FALSE(readSetting(store, "lastAutoBackup"));
    EXPECT_FALSE(readSetting(store, "pendingProjectSave"));
    EXPECT_EQ(readSetting(store, "currentProject"), "p2");
    EXPECT_TRUE(loadStoredProject(store, "p1"));
    EXPECT_FALSE(loadStoredProject(store, "p3"));
    // The search index is rebuilt from the restored rows; versions keep their ids.
    ProjectListQuery query;
    query.search = "weiß";
    EXPECT_EQ(queryProjectList(store, query).size(), 1u);
    // One version each from storing p1 and p2 in SetUp; the version of p3 is gone with the
    // replaced rows.
    EXPECT_EQ(queryProjectHistory(store).size(), 2u);

    ASSERT_TRUE(target.adopted);
    const RestoredState& state = *target.adopted;
    EXPECT_EQ(state.projectId, "p2");
    EXPECT_EQ(state.project["meta"]["customerName"], "Öztürk");
    EXPECT_EQ(state.companyProfile["name"], "Solar Nord Sicherung");
    // The project comes back with the restored profile as its installer, not the one it was
    // created with.
    EXPECT_EQ(state.project["installer"], state.companyProfile);
    EXPECT_EQ(state.catalog["kind"], "solkit.catalog");
    // The catalog takes the company name from the target, while the profile above has the name
    // stored in the backup.
    EXPECT_EQ(state.catalog["company"], "Solar Nord GmbH");
    EXPECT_EQ(target.catalogChecks, 1);
    EXPECT_EQ(state.status, kRestoredStatus);

    // The safety backup holds the state before, in the installation's folder.
    EXPECT_EQ(state.safetyBackup.parent_path(), dir.path() / "nas" / test::kCompany);
    EXPECT_NE(state.safetyBackup.filename().string().find("-vor-wiederherstellung.sqlite"), std::string::npos);
    ProjectStore safety = openProjectStore(state.safetyBackup.string(), false);
    // The dumps cover the settings too, so the safety copy includes lastAutoBackup and
    // pendingProjectSave, which the restored store no longer has.
    EXPECT_EQ(test::dumpStore(safety), before);
}

TEST_F(BackupRestore, WithoutCurrentProjectANewProjectGetsANewId) {
    deleteSetting(store, "currentProject");
    deleteSetting(store, "reportInstaller");
    const VerifiedBackup backup = verified(backupNow());
    restoreBackup(target, backup);
    ASSERT_TRUE(target.adopted);
    // Relies on newShortId() giving the same id again while the test clock stands still.
    EXPECT_EQ(target.adopted->projectId, newShortId());
    EXPECT_EQ(target.adopted->project["meta"]["customerName"], test::backupDocuments().createProjectDocument()["meta"]["customerName"]);
    // Without a reportInstaller setting in the backup, the target's default profile is used.
    EXPECT_EQ(target.adopted->companyProfile, test::companyProfileNamed("Solar Nord GmbH"));
}

TEST_F(BackupRestore, BackupOfAnotherCompanyChangesNothing) {
    VerifiedBackup backup = verified(backupNow());
    // Changed only after verification has accepted the file for the first company, so the refusal
    // comes from restoreBackup itself. The settle counter staying at 0 shows that the check runs
    // before any pending work is touched.
    target.companyId = "anderer-betrieb";
    const std::string before = test::dumpStore(store);
    EXPECT_EQ(errorText([&] { restoreBackup(target, backup); }), kRestoreForeignCompany);
    EXPECT_EQ(test::dumpStore(store), before);
    EXPECT_EQ(target.settled, 0);
    EXPECT_FALSE(target.adopted);
}

TEST_F(BackupRestore, AFailureAtAnyStepLeavesStoreAndProjectAsTheyWere) {
    const VerifiedBackup backup = verified(backupNow());
    changeStoreAfterBackup();
    const std::string before = test::dumpStore(store);

    // A step can occur more than once, so the detail picks the occurrence: CopyTable is met once
    // for each of four tables, the other steps with an empty detail. A step that never reached the
    // hook would give "(kein Fehler)" and fail its round.
    struct Failure {
        RestoreStep step;
        const char* detail;
    } failures[] = {
        {RestoreStep::CheckCompany, ""},    {RestoreStep::Settle, ""},         {RestoreStep::LoadReceipt, ""},
        {RestoreStep::OpenStaging, ""},     {RestoreStep::LoadTables, ""},     {RestoreStep::ApplyReceipt, ""},
        {RestoreStep::LoadCatalog, ""},     {RestoreStep::LoadProject, ""},    {RestoreStep::CompanyProfile, ""},
        {RestoreStep::PrepareProject, ""},  {RestoreStep::CarrySettings, ""},  {RestoreStep::SafetyBackup, ""},
        {RestoreStep::CopyTable, "projects"}, {RestoreStep::CopyTable, "products"},
        {RestoreStep::CopyTable, "settings"}, {RestoreStep::CopyTable, "project_history"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.step)) + " " + f.detail);
        // Rounds that get as far as the safety backup need a time of their own.
        clock.advanceMicros(1000);
        const RestoreHook hook = [&](RestoreStep step, std::string_view detail) {
            if (step == f.step && detail == f.detail) throw std::runtime_error("Schritt fehlgeschlagen");
        };
        EXPECT_EQ(errorText([&] { restoreBackup(target, backup, hook); }), "Schritt fehlgeschlagen");
        // Compared with the one dump from before the loop, so leftovers of an earlier round would
        // show up in a later one.
        EXPECT_EQ(test::dumpStore(store), before);
        EXPECT_FALSE(target.adopted);
    }
    // And the same restore without a failure goes through.
    clock.advanceMicros(1000);
    // Uses the same verified backup as the failed rounds, which shows that they neither used it up
    // nor left the store blocked.
    restoreBackup(target, backup);
    EXPECT_NE(test::dumpStore(store), before);
    EXPECT_TRUE(target.adopted);
}

TEST_F(BackupRestore, FailingInsertRollsBackTheWholeCopy) {
    const VerifiedBackup backup = verified(backupNow());
    changeStoreAfterBackup();
    // A duplicate version id, refused while the staging store is filled.
    VerifiedBackup broken = backup;
    // The row is doubled after verification, so only the restore can run into it. The copy in
    // broken leaves the verified backup as it was.
    broken.history.rows.push_back(broken.history.rows.front());
    const std::string before = test::dumpStore(store);
    // Only the presence of an error is checked, not its wording.
    EXPECT_NE(errorText([&] { restoreBackup(target, broken); }), "(kein Fehler)");
    EXPECT_EQ(test::dumpStore(store), before);
    EXPECT_FALSE(target.adopted);
}

TEST_F(BackupRestore, TheRestoredFileIsNeverPrunedAway) {
    const fs::path file = backupNow();
    // 29 newer backups of ours: the safety backup is the 31st and would
    // prune the oldest, the one being restored.
    for (int n = 0; n < 29; ++n) backupNow();
    // The list runs from newest to oldest, so the last entry is the first backup made.
    ASSERT_EQ(listBackupFiles(backupFolder()).back(), file);
    const VerifiedBackup backup = verified(file);
    restoreBackup(target, backup);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(backupManifestPath(file)));
    // 1 backup to restore, 29 newer ones and the safety backup make 31: the restored file is
    // spared and no other file is dropped in its place.
    EXPECT_EQ(listBackupFiles(backupFolder()).size(), 31u);
}

TEST_F(BackupRestore, BackupWithoutHistoryRestoresWithoutVersions) {
    ProjectStore old = openProjectStore(dir.file("alt.sqlite"));
    // Without this setting verification would refuse the file as belonging to another company.
    writeSetting(old, "companyId", test::kCompany);
    writeProjectMap(old, "alt1", test::customerProject("Altbestand"));
    execSql(old.connection(), "DROP TABLE project_history");
    clock.advanceMicros(1000);
    const fs::path file = createManualBackup(old, dir.path() / "alt-backups", kBackupReasonManual).file;
    restoreBackup(target, verified(file));
    // The store had versions of p1 and p2 before. An empty history therefore shows that a missing
    // table replaces them with nothing instead of leaving them in place.
    EXPECT_TRUE(queryProjectHistory(store).empty());
    EXPECT_TRUE(loadStoredProject(store, "alt1"));
}

}  // namespace
}  // namespace vantero
