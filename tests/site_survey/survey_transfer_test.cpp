/*
 * Checks the JSON record that packs a survey together with the original bytes of its media, both
 * building it and reading it back. Building checks the survey and its files and adds the survey's
 * hash; reading goes through a text and verifies all of this again before it hands out content.
 * The later tests build the record from a session, which first waits for queued saves and takes
 * file bytes from the store or, where no save could store them, from the session itself.
 */
#include <gtest/gtest.h>

#include "document/base64.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_transfer.hpp"
#include "support/format_failure.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using survey_test::answer;
using survey_test::mediaEntry;
using testing_support::sentenceOf;

const std::string kPhoto = "JPEG photo bytes";
const std::string kPlan = "%PDF plan";

// Three media entries but only two distinct files, since m1 and m3 share their bytes. This tells
// code that counts entries from code that counts files.
Json surveyWithMedia() {
    Json doc = survey_test::newSurvey();
    doc["answers"]["p01_projekt"] = answer("Haus Berg");
    doc["media"].push_back(mediaEntry("m1", kPhoto));
    doc["media"].push_back(mediaEntry("m2", kPlan, "", "", "application/pdf"));
    doc["media"].push_back(mediaEntry("m3", kPhoto));  // same file as m1
    return doc;
}

// The keys are computed from the bytes, so the map is consistent by construction. Equal bytes
// given twice collapse into one entry.
SurveyFiles filesOf(std::initializer_list<std::string> bytes) {
    SurveyFiles out;
    for (const std::string& b : bytes) out.emplace(sha256Hex(b), b);
    return out;
}

TEST(SurveyTransfer, RecordReadsBackWithOneEntryPerFile) {
    const Json doc = surveyWithMedia();
    const Json record = buildSurveyTransfer(doc, filesOf({kPhoto, kPlan}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    // A vector is compared and not a set, so the order of the keys in the record is checked along
    // with their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "formatVersion", "survey", "sha256", "files"}));
    EXPECT_EQ(record["sha256"], surveyDocumentHash(doc));
    ASSERT_EQ(record["files"].size(), 2u);
    EXPECT_EQ(record["files"].begin().key(), sha256Hex(kPhoto));  // order of first media entry
    EXPECT_EQ(record["files"][sha256Hex(kPlan)], encodeBase64(kPlan));

    // The record is written to text and parsed again, so the comparison covers the written form
    // and the Base64 decoding as well.
    const SurveyTransferContent read = readSurveyTransfer(writeJson(record));
    EXPECT_EQ(read.survey, doc);
    EXPECT_EQ(read.files, filesOf({kPhoto, kPlan}));

    // A survey without media still carries a files entry, as an empty object. Reading must accept
    // that as a survey with no files.
    const Json empty = buildSurveyTransfer(survey_test::newSurvey(), {});
    EXPECT_EQ(empty["files"], Json::object());
    EXPECT_TRUE(readSurveyTransfer(writeJson(empty)).files.empty());
}

TEST(SurveyTransfer, BuildingNeedsEveryOriginalIntact) {
    const Json doc = surveyWithMedia();
    // The entry is named by its file name, which the fixture derives from the id; hence m2.jpg,
    // although the entry is a PDF. Absent bytes and bytes that do not match their hash give the
    // same sentence.
    EXPECT_EQ(sentenceOf([&] { buildSurveyTransfer(doc, filesOf({kPhoto})); }),
              "Originaldatei fehlt oder ist beschädigt: m2.jpg");
    SurveyFiles wrong = filesOf({kPhoto, kPlan});
    wrong[sha256Hex(kPlan)] = "%PDF plan, other bytes";
    EXPECT_EQ(sentenceOf([&] { buildSurveyTransfer(doc, wrong); }), "Originaldatei fehlt oder ist beschädigt: m2.jpg");
    // All files are intact here, so the refusal comes from the survey's own rules: building does
    // not pack an invalid survey.
    Json bad = doc;
    bad["status"] = "fertig";
    EXPECT_EQ(sentenceOf([&] { buildSurveyTransfer(bad, filesOf({kPhoto, kPlan})); }), "Aufnahmestatus ungültig.");
}

TEST(SurveyTransfer, ReadingRefusesEveryBrokenRule) {
    const Json good = buildSurveyTransfer(surveyWithMedia(), filesOf({kPhoto, kPlan}));
    // Several cases aim at the photo. It has 16 bytes, which is 24 characters in Base64, so the 24
    // asterisks have a plausible length and fail only at decoding. The text ending in "bytez" also
    // has 16 bytes, so only its hash gives it away.
    const std::string photoKey = sha256Hex(kPhoto);
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string sentence;
    };
    // The expected sentences also pin the order of the checks. Replacing the roofs makes the
    // checksum wrong too, yet the broken rule is reported, so the survey's rules come before its
    // checksum.
    const Case cases[] = {
        {"formatVersion 2", [](Json& r) { r["formatVersion"] = 2; }, "Keine Vor-Ort-Übergabedatei."},
        {"other kind", [](Json& r) { r["kind"] = "vantero.site-survey"; }, "Keine Vor-Ort-Übergabedatei."},
        {"survey breaks a rule", [](Json& r) { r["survey"]["roofs"] = Json::object(); },
         "Höchstens 30 Dachblätter je Aufnahme."},
        {"one changed character", [](Json& r) { r["survey"]["answers"]["p01_projekt"]["value"] = "Haus Burg"; },
         "Aufnahme-Prüfsumme stimmt nicht."},
        {"files no object", [](Json& r) { r["files"] = Json::array(); }, "Dateiliste ungültig."},
        {"41 files",
         [](Json& r) {
             // The good record has 2 files, and 39 more make 41. None of the added ones belongs to
             // a media entry, but the number of files is judged first.
             for (int k = 0; k < 39; ++k) r["files"][sha256Hex(std::to_string(k))] = "";
         },
         "Dateiliste ungültig."},
        {"file missing", [&](Json& r) { r["files"].erase(photoKey); }, "Originaldatei fehlt."},
        {"file no text", [&](Json& r) { r["files"][photoKey] = 5; }, "Originaldatei fehlt."},
        {"decoded length differs", [&](Json& r) { r["files"][photoKey] = encodeBase64(kPhoto + "!"); },
         "Originaldatei beschädigt: m1.jpg"},
        {"same length, other bytes", [&](Json& r) { r["files"][photoKey] = encodeBase64("JPEG photo bytez"); },
         "Originaldatei beschädigt: m1.jpg"},
        {"not Base64", [&](Json& r) { r["files"][photoKey] = std::string(24, '*'); },
         "Originaldatei beschädigt: m1.jpg"},
        {"extra file", [](Json& r) { r["files"][sha256Hex("extra")] = encodeBase64("extra"); },
         "Nicht zugeordnete Dateien in der Übergabe."},
        {"duplicate media of another size",
         [](Json& r) {
             // The third entry shares its file with the first, which passes. The wrong size must
             // still be noticed, so the size is checked per entry and not once per file. The
             // checksum is renewed because reading would otherwise stop there.
             r["survey"]["media"][2]["size"] = 3;
             r["sha256"] = surveyDocumentHash(r["survey"]);
         },
         "Originaldatei beschädigt: m3.jpg"},
        {"too deep for an import",
         [](Json& r) {
             Json deep = Json::array();
             // Twenty rounds around an empty array give 21 nested arrays inside the record.
             for (int k = 0; k < 20; ++k) deep = Json::array({deep});
             r["extra"] = deep;
         },
         "Datei zu tief verschachtelt."},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so no change carries over to the next one.
        Json record = good;
        c.change(record);
        EXPECT_EQ(sentenceOf([&] { readSurveyTransfer(writeJson(record)); }), c.sentence) << c.name;
    }
    // The JSON breaks off after the first key. Only the start of the sentence is compared, as the
    // rest depends on the details of the parse error.
    EXPECT_EQ(sentenceOf([] { readSurveyTransfer("{\"kind\":"); }).rfind("Ungültiges JSON", 0), 0u);
}

TEST(SurveyTransfer, ReorderedSurveyKeysStillMatchTheHash) {
    Json record = buildSurveyTransfer(surveyWithMedia(), filesOf({kPhoto, kPlan}));
    Json reordered = Json::object();
    const Json& survey = record["survey"];
    // Walking backwards reverses the top-level keys and leaves nested objects as they are. The
    // record keeps its old checksum, so reading succeeds only if the hash does not depend on key
    // order; the survey comes back with the keys in the order of the text.
    for (auto it = survey.rbegin(); it != survey.rend(); ++it) reordered[it.key()] = it.value();
    record["survey"] = reordered;
    EXPECT_EQ(readSurveyTransfer(writeJson(record)).survey, reordered);
}

TEST(SurveyTransfer, SizeIsCheckedBeforeParsing) {
    {
        // Blanks alone are not valid JSON. Getting the sentence about size and not one about
        // syntax shows that the length is looked at first.
        const std::string tooLong(kMaxSurveyTransferChars + 1, ' ');
        EXPECT_EQ(sentenceOf([&] { readSurveyTransfer(tooLong); }), "Aufnahmedatei ist zu groß.");
    }
    // Counted in UTF-16 units: 2-byte characters up to the limit pass the size rule.
    std::string umlauts;
    umlauts.reserve(kMaxSurveyTransferChars + 2);
    // Each of these characters takes two bytes but one UTF-16 unit. Half the limit plus one of
    // them exceeds the limit in bytes while staying near half of it in units. The text is still no
    // JSON, so only the size sentence is ruled out.
    for (std::size_t k = 0; k < kMaxSurveyTransferChars / 2 + 1; ++k) umlauts += "ä";
    EXPECT_NE(sentenceOf([&] { readSurveyTransfer(umlauts); }), "Aufnahmedatei ist zu groß.");
}

// The folder comes first because the worker opens its store below it, and it is destroyed after
// the worker for the same reason.
class SessionTransferTest : public testing::Test {
protected:
    test::TempDir dir;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<SurveyStoreWorker> worker =
        std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("demo"), dir.path());

    // Makes the asynchronous build look like a plain call: it returns the record and the error
    // text, which is empty on success. The callback writes into local variables, so the dispatcher
    // runs until it has been called.
    std::pair<Json, std::string> transfer(SurveySession& session, bool ignoreSaveError) {
        bool done = false;
        std::pair<Json, std::string> out;
        buildSessionTransfer(session, ignoreSaveError, [&](Json record, std::exception_ptr error) {
            done = true;
            out.first = std::move(record);
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    out.second = e.what();
                }
            }
        });
        EXPECT_TRUE(dispatcher->runUntil([&] { return done; }));
        return out;
    }
};

TEST_F(SessionTransferTest, WaitsForTheSavesAndStopsAtTheirError) {
    SurveySession session(worker, survey_test::smallTemplate(), StoredSurvey{survey_test::newSurvey()});
    session.document()["media"].push_back(mediaEntry("m1", kPhoto));
    queueSurveySave(session, false, {{sha256Hex(kPhoto), kPhoto}});
    // The save is still queued at this point. The transfer has to wait for it, otherwise the photo
    // would not yet be in the store.
    const auto stored = transfer(session, false);
    EXPECT_EQ(stored.second, "");
    EXPECT_TRUE(session.newFiles().empty());  // the photo comes from the store now
    EXPECT_EQ(readSurveyTransfer(writeJson(stored.first)).files, filesOf({kPhoto}));

    // A second photo, and an edit that breaks a rule: that save fails.
    session.document()["media"].push_back(mediaEntry("m2", kPlan, "", "", "application/pdf"));
    session.document()["answers"]["p01_projekt"] = answer(std::string(6001, 'x'));
    queueSurveySave(session, false, {{sha256Hex(kPlan), kPlan}});
    const auto refused = transfer(session, false);
    // With save errors respected, the session's prefixed error ends the transfer and the record
    // stays null.
    EXPECT_EQ(refused.second, "Nicht gespeichert: Aufnahmetext ungültig oder zu lang.");
    EXPECT_TRUE(refused.first.is_null());
    // Ignoring the save error gets past that stop, but building then checks the survey itself. The
    // missing prefix shows that the sentence comes from this later check.
    const auto draft = transfer(session, true);
    EXPECT_EQ(draft.second, "Aufnahmetext ungültig oder zu lang.");  // the record needs a valid survey
}

TEST_F(SessionTransferTest, DraftCarriesPhotosNoSaveCouldStore) {
    SurveyStore other = openSurveyStore(surveyStoreKey("demo"), dir.path());
    const Json doc = survey_test::newSurvey();
    const StoredSurvey first = saveSurvey(other, StoredSurvey{doc});
    saveSurvey(other, first);  // the session's revision is behind from the start
    // The session holds revision 1 while the row is already at 2, so its save is refused although
    // the survey itself is valid.
    SurveySession session(worker, survey_test::smallTemplate(), first);
    session.document()["media"].push_back(mediaEntry("m1", kPhoto));
    queueSurveySave(session, false, {{sha256Hex(kPhoto), kPhoto}});
    // The store has no row for the photo because the save was refused. The bytes in the record can
    // therefore only come from the files the session still holds.
    const auto recovered = transfer(session, true);
    EXPECT_EQ(session.saveError(), std::string("Nicht gespeichert: ") + kSurveyRevisionConflict);
    EXPECT_EQ(recovered.second, "");
    EXPECT_EQ(readSurveyTransfer(writeJson(recovered.first)).files, filesOf({kPhoto}));
    // The same session without the exception for drafts: the failed save blocks the transfer, and
    // the caller gets the session's own error text.
    const auto refused = transfer(session, false);
    EXPECT_EQ(refused.second, session.saveError());
}

}  // namespace
}  // namespace vantero
