/*
 * Checks the local SQLite store of surveys directly, without a session or worker in between. A
 * save hands over a record with the revision it was read at, plus file bytes keyed by their hash;
 * the store compares the revision, checks document and files, and returns the record with the next
 * revision. Several tests go behind these functions with plain SQL to count rows or to damage
 * them. Others open a second connection on the same folder to play a competing writer.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_store.hpp"
#include "support/format_failure.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using survey_test::mediaEntry;
using testing_support::sentenceOf;

// The folder is declared before the store so that it outlives the open connection. A new folder
// for each test lets the row counts start from zero.
class SurveyStoreTest : public testing::Test {
protected:
    test::TempDir dir;
    SurveyStore store = openSurveyStore(surveyStoreKey("demo"), dir.path());

    std::int64_t count(const char* sql) {
        Statement s(store.connection(), sql);
        s.step();
        return s.int64(0);
    }
};

TEST(SurveyStorePlace, FolderKeyOfTheCompany) {
    test::TempDir dir;
    EXPECT_EQ(surveyStoreKey("demo"), "planning:demo");
    // The expected folder name is written out in full, so a change in how a key maps to its folder
    // fails here. After such a change, existing stores would no longer be found under their key.
    EXPECT_EQ(surveyStoreFolder(dir.path(), "planning:demo"),
              dir.path() / "vorort" / "f83c08a7fa0257df5325ffb1bf828a6160acf72bf8102116cf8199b515c37da7");
    {
        // The inner scope closes all three connections before the database file is looked for. Two
        // connections with the same key share their surveys, while a different key under the same
        // root sees none of them.
        SurveyStore first = openSurveyStore("planning:demo", dir.path());
        const Json doc = survey_test::newSurvey();
        saveSurvey(first, StoredSurvey{doc});
        SurveyStore second = openSurveyStore("planning:demo", dir.path());
        EXPECT_TRUE(readStoredSurvey(second, doc["id"].get<std::string>()).has_value());
        SurveyStore other = openSurveyStore("planning:andere", dir.path());
        EXPECT_TRUE(listSurveys(other).empty());
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(surveyStoreFolder(dir.path(), "planning:demo") / "aufnahmen.sqlite3"));
}

TEST_F(SurveyStoreTest, ConnectionSettingsAndSchema) {
    Statement mode(store.connection(), "PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
    EXPECT_EQ(count("PRAGMA synchronous"), 2);  // FULL
    EXPECT_EQ(count("PRAGMA busy_timeout"), 5000);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('records','files')"), 2);
}

TEST_F(SurveyStoreTest, RevisionsRiseAndTheRowHoldsTheRecord) {
    Json doc = survey_test::newSurvey();
    // Local revision 0 stands for a survey that has no row yet. Saving raises only the local
    // revision; remote revision 7 and the synced hash pass through unchanged.
    const StoredSurvey first = saveSurvey(store, StoredSurvey{doc, 0, 7, "abc"});
    EXPECT_EQ(first.localRevision, 1);
    const StoredSurvey second = saveSurvey(store, first);
    EXPECT_EQ(second.localRevision, 2);
    EXPECT_EQ(second.remoteRevision, 7);
    EXPECT_EQ(second.syncedHash, "abc");

    Statement row(store.connection(), "SELECT revision, value FROM records");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.int64(0), 2);
    // The row holds the written form of exactly the record that the save returned. The revision
    // has a column of its own as well, and both must agree.
    EXPECT_EQ(row.text(1), writeJson(storedSurveyToJson(second)));
    const auto read = readStoredSurvey(store, doc["id"].get<std::string>());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->document, doc);
    EXPECT_FALSE(readStoredSurvey(store, "fehlt").has_value());
}

TEST_F(SurveyStoreTest, RefusedSavesLeaveTheStoreAsItWas) {
    const std::string photo = "jpeg-bytes";
    Json doc = survey_test::newSurvey();
    const StoredSurvey stored = saveSurvey(store, StoredSurvey{doc});  // revision 1
    // The media entry is added after the first save, so the stored row does not mention it and the
    // table of files is still empty. Any file found there later would come from a refused save.
    doc["media"].push_back(mediaEntry("m1", photo));
    const std::string before = writeJson(storedSurveyToJson(*readStoredSurvey(store, doc["id"].get<std::string>())));

    struct Case {
        const char* name;
        StoredSurvey record;
        SurveyFiles files;
        std::string sentence;
    };
    // Copied after the media entry was added, so the text of 6001 characters is the only thing
    // wrong with this case.
    Json tooLong = doc;
    tooLong["answers"]["p01_projekt"] = survey_test::answer(std::string(6001, 'x'));
    // The stored row is at revision 1, so both 0 and 2 are conflicts: the revision must match
    // exactly, not merely be recent enough. In the case with the wrong hash the media file is
    // missing too, but the checksum is what gets reported.
    const Case cases[] = {
        {"behind the stored row", StoredSurvey{doc, 0}, {{sha256Hex(photo), photo}}, kSurveyRevisionConflict},
        {"ahead of the stored row", StoredSurvey{doc, 2}, {{sha256Hex(photo), photo}}, kSurveyRevisionConflict},
        {"bytes under a wrong hash", StoredSurvey{doc, 1}, {{sha256Hex("anders"), photo}}, "Dateiprüfsumme ungültig."},
        {"media file nowhere", StoredSurvey{doc, 1}, {}, kSurveyFileMissing},
        {"broken document rule", StoredSurvey{tooLong, 1}, {{sha256Hex(photo), photo}},
         "Aufnahmetext ungültig oder zu lang."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { saveSurvey(store, c.record, c.files); }), c.sentence) << c.name;
        // No file row and an unchanged record after each refusal show that bytes and document are
        // stored together or not at all.
        EXPECT_EQ(count("SELECT count(*) FROM files"), 0) << c.name;
        EXPECT_EQ(writeJson(storedSurveyToJson(*readStoredSurvey(store, doc["id"].get<std::string>()))), before)
            << c.name;
    }
    EXPECT_EQ(stored.localRevision, 1);
    // The store is usable after every refusal: nothing stayed locked.
    EXPECT_EQ(saveSurvey(store, StoredSurvey{doc, 1}, {{sha256Hex(photo), photo}}).localRevision, 2);
}

TEST_F(SurveyStoreTest, SharedBytesAreStoredOnceAndReadBackVerified) {
    // Three media entries in two surveys point to these bytes. The file row is keyed by the hash
    // of its content, so one row serves them all.
    const std::string photo(300000, '\x7f');
    Json a = survey_test::newSurvey();
    Json b = survey_test::newSurvey();
    a["media"].push_back(mediaEntry("m1", photo));
    a["media"].push_back(mediaEntry("m2", photo));
    b["media"].push_back(mediaEntry("m9", photo));
    saveSurvey(store, StoredSurvey{a}, {{sha256Hex(photo), photo}});
    saveSurvey(store, StoredSurvey{b}, {{sha256Hex(photo), photo}});
    EXPECT_EQ(count("SELECT count(*) FROM files"), 1);
    // The value must have the type blob, so that SQLite treats the photo as plain bytes and not as
    // text.
    EXPECT_EQ(count("SELECT count(*) FROM files WHERE typeof(value)='blob'"), 1);
    EXPECT_EQ(readSurveyFile(store, sha256Hex(photo)), photo);
    EXPECT_EQ(sentenceOf([&] { readSurveyFile(store, sha256Hex("nie gespeichert")); }), kSurveyFileMissing);
}

TEST_F(SurveyStoreTest, DamagedFileIsRefusedAndMendedByTheNextSaveOfItsBytes) {
    const std::string photo = "original photo bytes";
    const std::string hash = sha256Hex(photo);
    Json doc = survey_test::newSurvey();
    doc["media"].push_back(mediaEntry("m1", photo));
    StoredSurvey stored = saveSurvey(store, StoredSurvey{doc}, {{hash, photo}});
    // Changes the bytes but leaves the hash, so the row is still found. Reading notices the damage
    // because the content no longer matches its key.
    Statement(store.connection(), "UPDATE files SET value=? WHERE hash=?").bindBlob(1, "rotten bytes").bind(2, hash).run();
    EXPECT_EQ(sentenceOf([&] { readSurveyFile(store, hash); }), kSurveyFileDamaged);

    // A save without the bytes keeps the row as it is.
    stored = saveSurvey(store, stored);
    // The save itself went through: a media entry whose hash already has a row needs no bytes. The
    // returned record is kept because the next save must start from its new revision.
    EXPECT_EQ(sentenceOf([&] { readSurveyFile(store, hash); }), kSurveyFileDamaged);
    // A save that brings the good bytes puts them in place.
    saveSurvey(store, stored, {{hash, photo}});
    // The good bytes replace the content of the existing row, so the count stays at 1.
    EXPECT_EQ(readSurveyFile(store, hash), photo);
    EXPECT_EQ(count("SELECT count(*) FROM files"), 1);
}

TEST_F(SurveyStoreTest, SizeBoundariesOfOneOriginal) {
    // The limit is 20 × 1024 × 1024 = 20971520 bytes. This text is exactly that long and must be
    // accepted; the next one has a single byte more.
    const std::string largest(20971520, 'a');
    const std::string tooLarge(20971521, 'b');
    Json doc = survey_test::newSurvey();
    doc["media"].push_back(mediaEntry("gross", tooLarge));
    EXPECT_EQ(sentenceOf([&] { saveSurvey(store, StoredSurvey{doc}, {{sha256Hex(tooLarge), tooLarge}}); }),
              "Eine Datei darf höchstens 20 MB groß sein.");
    doc["media"][0] = mediaEntry("gross", largest);
    // The bytes fit, yet a size of 1.0 in the media entry is refused with the same sentence as a
    // file that is too large.
    doc["media"][0]["size"] = 1.0;
    EXPECT_EQ(sentenceOf([&] { saveSurvey(store, StoredSurvey{doc}, {{sha256Hex(largest), largest}}); }),
              "Eine Datei darf höchstens 20 MB groß sein.");
    doc["media"] = Json::array();
    // Four entries of 20971520 bytes make 83886080, above the total limit, while three would make
    // 62914560. All four name the same file, so the total is summed over media entries and not
    // over distinct files.
    for (const char* id : {"a", "b", "c", "d"}) doc["media"].push_back(mediaEntry(id, largest));
    EXPECT_EQ(sentenceOf([&] { saveSurvey(store, StoredSurvey{doc}, {{sha256Hex(largest), largest}}); }),
              "Dateien dürfen zusammen höchstens 75 MB umfassen.");
    EXPECT_EQ(count("SELECT count(*) FROM files"), 0);
    doc["media"] = Json::array({mediaEntry("gross", largest)});
    saveSurvey(store, StoredSurvey{doc}, {{sha256Hex(largest), largest}});
    EXPECT_EQ(readSurveyFile(store, sha256Hex(largest)), largest);
}

TEST_F(SurveyStoreTest, ListingIsByFirstStoringNewestFirst) {
    const Json a = survey_test::newSurvey();
    const Json b = survey_test::newSurvey();
    const StoredSurvey storedA = saveSurvey(store, StoredSurvey{a});
    saveSurvey(store, StoredSurvey{b});
    // Saving the older survey again raises its revision to 2 but does not move it up. A list
    // ordered by last change would put it first and fail below.
    saveSurvey(store, storedA);
    const auto list = listSurveys(store);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].document["id"], b["id"]);
    EXPECT_EQ(list[1].document["id"], a["id"]);
    EXPECT_EQ(list[1].localRevision, 2);
}

TEST_F(SurveyStoreTest, RowThatDoesNotDecodeFailsWithASentence) {
    const Json doc = survey_test::newSurvey();
    saveSurvey(store, StoredSurvey{doc});
    const std::string id = doc["id"].get<std::string>();
    // The four values are broken JSON, a fractional revision, a document that is an array, and a
    // record without syncedHash. Listing and single reading must both answer with the same
    // sentence and not with a parser or type error.
    for (const char* value : {"{kaputt", R"({"document":{},"localRevision":1.5,"remoteRevision":0,"syncedHash":""})",
                              R"({"document":[],"localRevision":1,"remoteRevision":0,"syncedHash":""})",
                              R"({"document":{},"localRevision":1,"remoteRevision":0})"}) {
        Statement(store.connection(), "UPDATE records SET value=? WHERE id=?").bind(1, value).bind(2, id).run();
        EXPECT_EQ(sentenceOf([&] { listSurveys(store); }), kStoredSurveyDamaged) << value;
        EXPECT_EQ(sentenceOf([&] { readStoredSurvey(store, id); }), kStoredSurveyDamaged) << value;
    }
}

TEST_F(SurveyStoreTest, SecondConnectionSeesTheConflict) {
    SurveyStore other = openSurveyStore(surveyStoreKey("demo"), dir.path());
    const Json doc = survey_test::newSurvey();
    const StoredSurvey mine = saveSurvey(store, StoredSurvey{doc});
    // The other connection reads revision 1 and stores revision 2. The first connection then still
    // offers revision 1 and is refused, so the comparison is made against the row and not against
    // something the store object remembers.
    saveSurvey(other, *readStoredSurvey(other, doc["id"].get<std::string>()));
    EXPECT_EQ(sentenceOf([&] { saveSurvey(store, mine); }), kSurveyRevisionConflict);
}

}  // namespace
}  // namespace vantero
