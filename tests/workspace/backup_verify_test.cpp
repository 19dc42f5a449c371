/*
 * Checks which files verifyBackupFile accepts, what rows it returns for them, and which message
 * each broken rule gives. Most tests start from a backup of the fixture's store, damage one aspect
 * of the file or its manifest, and compare the error text. Damage to the contents is done by SQL
 * with the manifest removed, because the checksum comparison would otherwise refuse the file
 * before the rule under test is reached.
 */
#include "workspace/backup_verify.hpp"

#include <sqlite3.h>

#include "backup_fixture.hpp"
#include "workspace/files.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using test::errorText;

struct BackupVerify : test::BackupStoreFixture {
    // The hooks default to none; only the test that alters the file in the middle of a check
    // passes one.
    VerifiedBackup verify(const fs::path& file, const VerifyHooks& hooks = {}) {
        return verifyBackupFile(file, test::backupDocuments(), test::kCompany, hooks);
    }
    std::string verifyError(const fs::path& file) {
        return errorText([&] { verify(file); });
    }

    // A backup changed by SQL afterwards; its manifest no longer fits and goes.
    fs::path changedBackup(const std::string& sql) {
        const fs::path file = backupNow();
        fs::remove(backupManifestPath(file));
        sqlite3* db = nullptr;
        // EXPECT is used because the function returns a value and ASSERT needs a void function.
        // The file is opened through SQLite directly, so nothing but the given SQL is run on it.
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        // The message pointer stays null on success, hence the guard before printing; sqlite3_free
        // accepts null as well.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
        return file;
    }
};

TEST_F(BackupVerify, SoundBackupGivesItsRows) {
    // Storing p1 a second time changes its row and adds a version, which gives 2 projects but 3
    // history rows.
    writeProjectMap(store, "p1", test::customerProject("Familie Weiß-Berger"));
    const fs::path file = backupNow();
    const VerifiedBackup backup = verify(file);
    EXPECT_EQ(backup.file, file);
    EXPECT_EQ(verifiedCompanyId(backup), test::kCompany);
    EXPECT_EQ(backup.projects.rows.size(), 2u);
    EXPECT_EQ(backup.history.rows.size(), 3u);
    EXPECT_EQ(backup.products.rows.size(), 0u);
    EXPECT_EQ(backup.projects.columns, (std::vector<std::string>{"id", "name", "updated", "content"}));
    EXPECT_EQ(sqlValueText(backup.projects.rows[0][1]), "Familie Weiß-Berger");
    // Ids keep their integer type instead of being turned into text.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(backup.history.rows[0][0]));
}

TEST_F(BackupVerify, TamperedByteInFileOrManifestIsRefused) {
    const fs::path file = backupNow();
    const std::string bytes = test::fileBytes(file.string());
    const std::string manifest = test::fileBytes(backupManifestPath(file).string());

    // Any single byte of the database, first, middle and last.
    for (const std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
        std::string changed = bytes;
        // Flipping the lowest bit gives a different byte whatever the value was, so no position
        // can pass by chance.
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        test::writeBytes(file.string(), changed);
        EXPECT_EQ(verifyError(file), kBackupChecksumMismatch) << at;
    }
    // The database is whole again from here on, so the following refusals come from the manifest
    // alone.
    test::writeBytes(file.string(), bytes);

    // The searched text is 10 characters long, so hashAt points at the first character of the
    // checksum. Replacing that character by "a", or by "b" if it is already "a", makes it differ
    // in either case. The format case swaps 14 characters for 14 and keeps the length. Cutting the
    // last byte moves the parse error to the end: of 200 bytes 199 remain, and the message names
    // character 200.
    const std::size_t hashAt = manifest.find("\"sha256\":\"") + 10;
    struct Case {
        const char* what;
        std::string manifest;
        std::string message;
    } cases[] = {
        {"Prüfsumme", manifest.substr(0, hashAt) + (manifest[hashAt] == 'a' ? "b" : "a") + manifest.substr(hashAt + 1),
         kBackupChecksumMismatch},
        {"Format", std::string(manifest).replace(manifest.find("vantero.backup"), 14, "vantero.backuq"),
         kBackupChecksumMismatch},
        {"kein Objekt", "[]", kBackupChecksumMismatch},
        {"kein JSON", manifest.substr(0, manifest.size() - 1), "Ungültiges JSON (Zeichen " +
                                                                  std::to_string(manifest.size()) + ")."},
    };
    for (const Case& c : cases) {
        test::writeBytes(backupManifestPath(file).string(), c.manifest);
        EXPECT_EQ(verifyError(file), c.message) << c.what;
    }
    // Without a manifest the file stands on its own checks.
    fs::remove(backupManifestPath(file));
    EXPECT_NO_THROW(verify(file));
}

TEST_F(BackupVerify, SizeLimitIsInclusive) {
    const fs::path file = backupNow();
    fs::remove(backupManifestPath(file));
    // Growing the file appends zero bytes. The manifest had to go first, as its checksum would no
    // longer match the longer file.
    fs::resize_file(file, kBackupMaxBytes + 1);
    EXPECT_EQ(verifyError(file), kBackupMissingOrTooLarge);
    // Exactly at the limit the file is accepted, even with the zero bytes behind the database.
    fs::resize_file(file, kBackupMaxBytes);
    EXPECT_NO_THROW(verify(file));
    EXPECT_EQ(verifyError(dir.path() / "fehlt.sqlite"), kBackupMissingOrTooLarge);
    // A directory gets the same message as a missing file.
    EXPECT_EQ(verifyError(dir.path()), kBackupMissingOrTooLarge);
}

TEST_F(BackupVerify, BrokenRulesInTheFileAreNamed) {
    const std::string otherProfile = writeJson(test::companyProfileNamed(""));
    // SetUp leaves 3 settings, so 998 more make 1001 and break the limit, while the 997 further
    // down make exactly 1000. SQLite does not drop a column that an index uses, so that index goes
    // first, and the trigger goes so that it does not run on the broken content. "[1,2" has 4
    // characters, which puts the error at 5. Deleting p2 leaves currentProject pointing at
    // nothing, and a view under the right name does not count as a table.
    struct Case {
        const char* sql;
        std::string message;
    } cases[] = {
        {"PRAGMA user_version=4", kBackupFromNewerVersion},
        {"DROP TABLE products", "Sicherung enthält keine gültige Tabelle products."},
        {"DROP TABLE project_history; CREATE VIEW project_history AS SELECT * FROM projects",
         "Sicherung enthält keine gültige Tabelle project_history."},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<998) "
         "INSERT INTO settings(key,value) SELECT 'k'||i,'v' FROM n",
         kBackupTooManyRows},
        {"DROP INDEX projects_updated; ALTER TABLE projects DROP COLUMN updated", "no such column: updated"},
        {"DELETE FROM settings WHERE key='companyId'", kBackupForeignCompany},
        {"UPDATE settings SET value='anderer-betrieb' WHERE key='companyId'", kBackupForeignCompany},
        {"DELETE FROM projects WHERE id='p2'", kBackupCurrentProjectMissing},
        {"DROP TRIGGER projects_index_update; UPDATE projects SET content='[1,2' WHERE id='p1'", "Ungültiges JSON (Zeichen 5)."},
        {"UPDATE settings SET value='{\"name\":\"\"}' WHERE key='reportInstaller'", "Firmenname fehlt."},
    };
    // Each case gets a new backup of the unchanged store, so damage does not add up.
    for (const Case& c : cases) {
        EXPECT_EQ(verifyError(changedBackup(c.sql)), c.message) << c.sql;
    }
    // 1000 settings rows are still fine.
    EXPECT_NO_THROW(verify(changedBackup("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<997) "
                                         "INSERT INTO settings(key,value) SELECT 'k'||i,'v' FROM n")));
}

TEST_F(BackupVerify, MissingHistoryCountsAsNoVersionsAndNoCurrentProjectIsFine) {
    // An absent currentProject is accepted, unlike one that names a project the file does not
    // hold.
    const VerifiedBackup backup =
        verify(changedBackup("DROP TABLE project_history; DELETE FROM settings WHERE key='currentProject'"));
    EXPECT_TRUE(backup.history.rows.empty());
    EXPECT_EQ(backup.projects.rows.size(), 2u);
}

TEST_F(BackupVerify, ForeignFilesAreRefusedByTheirFirstBrokenRule) {
    const std::string plain = dir.file("notizen.sqlite");
    // Plain text without the header that SQLite expects, so reading it as a database fails.
    test::writeBytes(plain, std::string(8192, 'x'));
    EXPECT_EQ(verifyError(plain), "Datei ist keine gültige Datenbank.");

    const std::string empty = dir.file("leer.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open(empty.c_str(), &db);
    // A real database this time, but with none of the expected tables; products is the one the
    // message names first.
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(verifyError(empty), "Sicherung enthält keine gültige Tabelle products.");
}

TEST_F(BackupVerify, LiveStoreFileInWriteAheadModeCanBeChecked) {
    // The fixture still has this store open. Both projects must be found although recent writes
    // may sit in the write-ahead file next to it, and no manifest is needed.
    const VerifiedBackup backup = verify(companyFolder / "vantero.sqlite");
    EXPECT_EQ(backup.projects.rows.size(), 2u);
}

TEST_F(BackupVerify, FileChangedDuringTheCheckIsRefused) {
    const fs::path file = backupNow();
    VerifyHooks hooks;
    // The manifest is still there and matches at the start, so the first comparison passes. The
    // flipped bit is then noticed by the second hash, which has a message of its own.
    hooks.beforeRehash = [&] {
        std::string bytes = test::fileBytes(file.string());
        bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
        test::writeBytes(file.string(), bytes);
    };
    EXPECT_EQ(errorText([&] { verify(file, hooks); }), kBackupChangedDuringCheck);
}

}  // namespace
}  // namespace vantero
