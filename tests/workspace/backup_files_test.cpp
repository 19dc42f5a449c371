/*
 * Makes backups of a real SQLite store in a temporary folder and follows them from file name to
 * pruning. A backup is copied, checked and given a manifest with its hash, and then older backups
 * beyond the newest thirty files are removed. Pruning goes by the order of the names but deletes
 * only files whose manifest shows they are ours. The clock stands still, so names and manifests
 * can be compared exactly and two backups with the same reason collide.
 */
#include "workspace/backups.hpp"

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "workspace/files.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// 2024-03-05T06:07:08.123Z
constexpr std::int64_t kMorning = 1709618828123000;

// Gives the message of the exception, or a text that matches none of the expected ones, so a
// missing exception fails the comparison.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

std::int64_t countRows(const std::string& file, const char* table) {
    ProjectStore copy = openProjectStore(file, false);
    // A table name cannot be bound as a parameter and goes into the SQL as it is, so callers pass
    // fixed names.
    Statement st(copy.connection(), std::string("SELECT COUNT(*) FROM ") + table);
    st.step();
    return st.int64(0);
}

struct StoreFixture : ::testing::Test {
    TempDir dir;
    FixedClock clock{kMorning};
    ScopedClock scoped{clock};
    ProjectStore store = openProjectStore(dir.file("vantero.sqlite"));
    // Only a path at first: the folder is created by the backup itself or by oldFile.
    fs::path folder = dir.path() / "backups";

    void SetUp() override {
        // Two projects with one history entry each; the row counts in the tests below rest on
        // this.
        writeProjectWithHistory(store, "p1", R"({"kind":"solkit.project","meta":{"customerName":"Weiß"}})", "Weiß");
        writeProjectWithHistory(store, "p2", R"({"kind":"solkit.project","meta":{"customerName":"Öz"}})", "Öz");
        writeSetting(store, "companyId", "firma");
    }

    // An older backup of ours (or a foreign file) with the given manifest.
    fs::path oldFile(int n, const std::optional<std::string>& manifest) {
        char name[64];
        // The number fills the milliseconds, so a higher n is a newer file. Three padded digits
        // keep the order of the names equal to that of the numbers, and the year 2020 places them
        // all before the backup under test.
        std::snprintf(name, sizeof name, "Vantero-2020-01-01T00-00-00.%03dZ-manuell.sqlite", n);
        const fs::path file = folder / name;
        fs::create_directories(folder);
        // Not a database, which is enough here: listing and pruning do not open the files.
        test::writeBytes(file.string(), "alt");
        if (manifest) test::writeBytes(backupManifestPath(file).string(), *manifest);
        return file;
    }
    // The hash does not match the file, yet pruning removes such pairs, so it decides by the
    // format and does not check the content.
    static std::string ownManifest() { return R"({"format":"vantero.backup","reason":"manuell","sha256":"x"})"; }
};

TEST(BackupFileName, TimeWithMillisecondsOrMicrosecondsAndNoColons) {
    // The fraction has three digits for whole milliseconds and six otherwise: 45 microseconds more
    // turn .123 into .123045. Dashes replace the colons, which some file systems do not allow in
    // names.
    struct Case {
        std::int64_t micros;
        const char* reason;
        const char* name;
    } cases[] = {
        {kMorning, "manuell", "Vantero-2024-03-05T06-07-08.123Z-manuell.sqlite"},
        {kMorning + 45, "automatisch", "Vantero-2024-03-05T06-07-08.123045Z-automatisch.sqlite"},
        {1709596800000000, "vor-wiederherstellung", "Vantero-2024-03-05T00-00-00.000Z-vor-wiederherstellung.sqlite"},
    };
    for (const Case& c : cases) EXPECT_EQ(backupFileName(c.micros, c.reason), c.name);
    EXPECT_TRUE(isBackupReason("lieferantenpreise"));
    // The reason becomes part of the file name, so a text that could lead to another folder must
    // not pass.
    EXPECT_FALSE(isBackupReason("../x"));
}

TEST_F(StoreFixture, BackupFolderFollowsTheSetting) {
    // Without a setting the backups lie inside the company's own folder. A chosen folder gets the
    // company id appended, so several companies can share it.
    EXPECT_EQ(resolveBackupFolder(store, dir.path() / "firma", "firma"), dir.path() / "firma" / "backups");
    writeSetting(store, "backupDirectory", "/mnt/nas/Sicherung");
    EXPECT_EQ(resolveBackupFolder(store, dir.path() / "firma", "firma"), fs::path("/mnt/nas/Sicherung/firma"));
}

TEST_F(StoreFixture, ManualBackupWritesCheckedCopyAndManifest) {
    const BackupOutcome outcome = createManualBackup(store, folder, kBackupReasonManual);
    EXPECT_EQ(outcome.file, folder / "Vantero-2024-03-05T06-07-08.123Z-manuell.sqlite");
    EXPECT_FALSE(outcome.pruneError);
    const Json manifest = parseJson(readTextFile(backupManifestPath(outcome.file)));
    // Compared as text, so the order of the keys counts too. The hash is taken from the finished
    // file.
    EXPECT_EQ(writeJson(manifest), R"({"format":"vantero.backup","createdAt":"2024-03-05T06:07:08.123Z",)"
                                   R"("reason":"manuell","sha256":")" +
                                       fileSha256(outcome.file) + "\"}");
    EXPECT_EQ(countRows(outcome.file.string(), "projects"), 2);
    EXPECT_EQ(countRows(outcome.file.string(), "project_history"), 2);
    EXPECT_EQ(listBackupFiles(folder), std::vector<fs::path>{outcome.file});
}

TEST_F(StoreFixture, SameReasonAtTheSameTimeIsRefusedAndTheFirstStays) {
    const BackupOutcome first = createManualBackup(store, folder, kBackupReasonManual);
    // Taken before the second attempt, to show that the refusal leaves the content of the first
    // file alone and not just its name.
    const std::string hash = fileSha256(first.file);
    EXPECT_EQ(errorOf([&] { createManualBackup(store, folder, kBackupReasonManual); }), kBackupExists);
    EXPECT_EQ(fileSha256(first.file), hash);
    EXPECT_TRUE(fs::exists(backupManifestPath(first.file)));
    // Another reason at the same moment is another file.
    EXPECT_NO_THROW(createManualBackup(store, folder, kBackupReasonBeforeRestore));
}

TEST_F(StoreFixture, FailedCheckOrOversizeLeavesNeitherFileNorManifest) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* message;
    } cases[] = {
        {"beschädigt",
         [](const fs::path& f) {
             std::string bytes = test::fileBytes(f.string());
             // Damage starts at byte 4096, so the SQLite header at the front stays intact and the
             // fault lies in the pages behind it.
             for (std::size_t k = 4096; k < bytes.size(); ++k) bytes[k] = '\x5a';
             test::writeBytes(f.string(), bytes);
         },
         kBackupDamaged},
        {"zu groß", [](const fs::path& f) { fs::resize_file(f, kBackupMaxBytes + 1); }, kBackupTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackupOptions options;
        // The hook runs after the copy and before the checks, which is the one moment when a test
        // can spoil the file.
        options.afterCopy = c.damage;
        EXPECT_EQ(errorOf([&] { createManualBackup(store, folder, kBackupReasonManual, options); }), c.message);
        // The folder itself remains, but nothing is in it, not even a partial copy under another
        // name.
        EXPECT_TRUE(fs::is_empty(folder));
    }
    // Exactly the limit is still restorable and so still written.
    BackupOptions atLimit;
    // The copy is padded up to the limit and accepted; one byte more was refused above.
    atLimit.afterCopy = [](const fs::path& f) { fs::resize_file(f, kBackupMaxBytes); };
    const BackupOutcome outcome = createManualBackup(store, folder, kBackupReasonManual, atLimit);
    EXPECT_EQ(fs::file_size(outcome.file), kBackupMaxBytes);
}

TEST_F(StoreFixture, ClosedStoreIsRefused) {
    ProjectStore closed;
    EXPECT_EQ(errorOf([&] { createManualBackup(closed, folder, kBackupReasonManual); }), kNoStoreForBackup);
}

TEST_F(StoreFixture, PruningKeepsThirtyAndRemovesOnlyOwnPairs) {
    // These three are the oldest files and so the first candidates for pruning. They have no
    // manifest, an unreadable one and one of another format, and each of these is reason enough to
    // leave a file alone.
    const fs::path foreign = oldFile(0, std::nullopt);
    const fs::path broken = oldFile(1, std::string("{kaputt"));
    const fs::path otherFormat = oldFile(2, std::string(R"({"format":"fremd.backup"})"));
    std::vector<fs::path> own;
    // Numbers 3 to 34 make 32 own backups, so own[0] is the file with number 3.
    for (int n = 3; n < 35; ++n) own.push_back(oldFile(n, ownManifest()));

    const BackupOutcome outcome = createManualBackup(store, folder, kBackupReasonManual);
    EXPECT_FALSE(outcome.pruneError);
    // 36 files: the new one and the 29 newest old ones stay; of the six
    // older ones the three own backups go, each with its manifest.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(fs::exists(own[k])) << own[k];
        EXPECT_FALSE(fs::exists(backupManifestPath(own[k])));
    }
    for (std::size_t k = 3; k < own.size(); ++k) EXPECT_TRUE(fs::exists(backupManifestPath(own[k])));
    for (const fs::path& kept : {foreign, broken, otherFormat}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
    // 36 files less the three removed. Foreign files count towards the thirty but are not deleted,
    // so more than thirty can remain.
    EXPECT_EQ(listBackupFiles(folder).size(), 33u);
    EXPECT_EQ(listBackupFiles(folder).front(), outcome.file);
}

TEST_F(StoreFixture, ProtectedFileSurvivesPruning) {
    std::vector<fs::path> own;
    for (int n = 0; n < 31; ++n) own.push_back(oldFile(n, ownManifest()));
    BackupOptions options;
    // With the new backup there are 32 files, so exactly these two fall outside the newest thirty.
    // Both are protected and nothing is removed.
    options.keep = {own[0], own[1]};
    const BackupOutcome outcome = createManualBackup(store, folder, kBackupReasonBeforeRestore, options);
    EXPECT_FALSE(outcome.pruneError);
    EXPECT_TRUE(fs::exists(own[0]));
    EXPECT_TRUE(fs::exists(backupManifestPath(own[0])));
    EXPECT_TRUE(fs::exists(own[1]));
    EXPECT_TRUE(fs::exists(own[2])) << "the 30 newest stay";
}

TEST_F(StoreFixture, PruningFailureKeepsTheNewBackupAndReportsIt) {
    std::vector<fs::path> own;
    for (int n = 0; n < 31; ++n) own.push_back(oldFile(n, ownManifest()));
    // The oldest pair cannot be moved out of the way.
    fs::path blocker = own[0];
    blocker += ".entfernen";
    // A directory with something in it cannot be replaced by renaming a file onto it, nor removed
    // by a plain delete, so the step fails for this pair.
    fs::create_directories(blocker / "belegt");

    const BackupOutcome outcome = createManualBackup(store, folder, kBackupReasonManual);
    ASSERT_TRUE(outcome.pruneError);
    // Searching backwards from position 0 tests for the beginning of the text; the rest depends on
    // the operating system's message.
    EXPECT_EQ(outcome.pruneError->rfind("Ältere Sicherungen konnten nicht entfernt werden: ", 0), 0u);
    EXPECT_TRUE(fs::exists(outcome.file));
    EXPECT_EQ(parseJson(readTextFile(backupManifestPath(outcome.file)))["sha256"], fileSha256(outcome.file));
    // File and manifest are both still there: a failed removal must not leave half a pair behind.
    EXPECT_TRUE(fs::exists(own[0]));
    EXPECT_TRUE(fs::exists(backupManifestPath(own[0])));
}

TEST_F(StoreFixture, ListingTakesDirectVanteroSqliteFilesNewestFirst) {
    // A missing folder gives an empty list, not an error, as before the first backup.
    EXPECT_TRUE(listBackupFiles(dir.path() / "fehlt").empty());
    const fs::path a = oldFile(1, std::nullopt);
    const fs::path b = oldFile(7, std::nullopt);
    // Three entries that must not be listed: a wrong prefix, a manifest instead of a database, and
    // a directory whose name would fit.
    test::writeBytes((folder / "Anderes-2020.sqlite").string(), "x");
    test::writeBytes((folder / "Vantero-2020.sqlite.json").string(), "x");
    fs::create_directories(folder / "Vantero-Ordner.sqlite");
    EXPECT_EQ(listBackupFiles(folder), (std::vector<fs::path>{b, a}));
}

TEST_F(StoreFixture, StoreFileBackupReadsWhileTheMainConnectionWrites) {
    // Stays open during the backup, so p3 is written but not committed. The backup gets the path
    // and not this store, reads over its own connection and must neither wait for the transaction
    // nor see p3.
    WriteTransaction open(store.connection());
    writeProjectWithHistory(store, "p3", R"({"kind":"solkit.project"})", "Neu");
    const BackupOutcome outcome = backupStoreFile(store.path(), folder);
    open.commit();
    // No reason was passed, so this also shows that a backup by path counts as automatic.
    EXPECT_EQ(outcome.file.filename(), "Vantero-2024-03-05T06-07-08.123Z-automatisch.sqlite");
    EXPECT_EQ(countRows(outcome.file.string(), "projects"), 2) << "the committed state";
    EXPECT_EQ(parseJson(readTextFile(backupManifestPath(outcome.file)))["reason"], "automatisch");
}

}  // namespace
}  // namespace vantero
