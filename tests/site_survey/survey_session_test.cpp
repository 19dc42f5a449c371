/*
 * Exercises a survey session against a real store in a temporary folder, while a second connection
 * to the same store plays another window. Saves are queued on a worker and their results come back
 * through a dispatcher that the tests drive by hand. A test therefore edits the document, queues a
 * save, settles the session and then compares up to three states: the editable document, the
 * record the session holds as stored, and the row read through the second connection.
 */
#include <regex>

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_session.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using survey_test::answer;
using survey_test::mediaEntry;

// Turns the error of a callback into text that can be compared. A null pointer means success and
// gives an empty string. An exception that does not derive from std::exception is not caught here
// and reaches the caller.
std::string messageOf(const std::exception_ptr& error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The order of the members matters: the folder must exist before the worker and the second
// connection use its path, and destruction in reverse order ends both before the folder object
// goes.
class SurveySessionTest : public testing::Test {
protected:
    test::TempDir dir;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<SurveyStoreWorker> worker =
        std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("demo"), dir.path());
    // A second connection of the same store, as another window holds one.
    SurveyStore direct = openSurveyStore(surveyStoreKey("demo"), dir.path());

    SurveySession open(const StoredSurvey& stored) {
        return SurveySession(worker, survey_test::smallTemplate(), stored);
    }
    // The dispatcher runs until no save is pending, then once more for whatever is still queued at
    // that moment. The assertion returns from this helper only, so after a timeout the calling
    // test goes on and its own checks fail as well.
    void settle(const SurveySession& session) {
        ASSERT_TRUE(dispatcher->runUntil([&] { return session.pendingSaves() == 0; }));
        dispatcher->runPending();
    }
    // Reads through the second connection, so the result is what the store holds and not what the
    // session remembers. An unknown survey gives an empty string; in a survey that is found, the
    // field must have an answer with a text value.
    std::string storedValue(const Json& doc, const char* field) {
        const auto stored = readStoredSurvey(direct, doc["id"].get<std::string>());
        return stored ? stored->document["answers"][field]["value"].get<std::string>() : "";
    }
};

TEST_F(SurveySessionTest, QuickEditsStoreInOrderEachWithTheRevisionBefore) {
    SurveySession session = open(StoredSurvey{survey_test::newSurvey()});
    // One entry per notification: 1, 2, 3 while the saves are queued, then 2, 1, 0 as they finish.
    std::vector<int> pending;
    session.addListener([&] { pending.push_back(session.pendingSaves()); });
    std::vector<std::int64_t> revisions;
    for (int k = 1; k <= 3; ++k) {
        session.document()["answers"]["p01_projekt"] = answer(std::to_string(k));
        // The loop number is captured by value because the callback runs after the loop has ended.
        // It reads the stored revision inside the callback, which shows that the session has
        // already taken over the result of its own save by then.
        queueSurveySave(session, false, {}, [&, k](std::exception_ptr error) {
            EXPECT_FALSE(error) << k;
            revisions.push_back(session.stored().localRevision);
        });
    }
    // Typed after the last queue: not part of any save.
    session.document()["answers"]["p01_projekt"] = answer("ungespeichert");
    settle(session);
    // All three saves are queued before any result arrives. Revisions 1, 2, 3 without a conflict
    // show that a save starts from the revision its predecessor produced, and the stored "3" shows
    // that a save keeps the document as it was when queued.
    EXPECT_EQ(pending, (std::vector<int>{1, 2, 3, 2, 1, 0}));
    EXPECT_EQ(revisions, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(storedValue(session.document(), "p01_projekt"), "3");
    EXPECT_EQ(session.stored().document["answers"]["p01_projekt"]["value"], "3");
    EXPECT_EQ(session.document()["answers"]["p01_projekt"]["value"], "ungespeichert");
    EXPECT_EQ(surveySaveStatusText(session), "Lokal gespeichert · noch nicht ans Büro übertragen");
}

TEST_F(SurveySessionTest, AnEditTurnsAReadySurveyBackToDraftUnlessKept) {
    Json doc = survey_test::newSurvey();
    doc["status"] = "ready";
    SurveySession session = open(StoredSurvey{doc});
    // The second argument keeps the status. Without it the status falls back to draft at the
    // moment of queueing, which is why the document is checked before the session is settled.
    queueSurveySave(session, true);
    EXPECT_EQ(session.document()["status"], "ready");
    queueSurveySave(session);
    EXPECT_EQ(session.document()["status"], "draft");
    settle(session);
    EXPECT_EQ(session.stored().document["status"], "draft");
}

TEST_F(SurveySessionTest, ConflictRepeatsUntilSavedAsNew) {
    const Json doc = survey_test::newSurvey();
    const StoredSurvey first = saveSurvey(direct, StoredSurvey{doc});
    // The session starts from revision 1. The save that follows through the other connection
    // raises the row to 2, so the revision the session holds is out of date before its first edit.
    SurveySession session = open(first);
    saveSurvey(direct, first);  // another window stored revision 2 meanwhile
    const std::string expected =
        std::string(kSurveyNotSavedPrefix) + kSurveyRevisionConflict;

    // The second round shows that a refused save does not move the session to the newer revision,
    // so a retry meets the same conflict. The callback receives the bare sentence, while the
    // session's error text carries the prefix.
    for (int k = 0; k < 2; ++k) {
        std::string failure;
        session.document()["answers"]["p01_projekt"] = answer("Mein Stand");
        queueSurveySave(session, false, {}, [&](std::exception_ptr error) { failure = messageOf(error); });
        settle(session);
        EXPECT_EQ(failure, kSurveyRevisionConflict);
        EXPECT_EQ(session.saveError(), expected);
        EXPECT_EQ(surveySaveStatusText(session), expected);
    }
    // The marker text tells a callback that did not run from one that reported success, since
    // success gives an empty string. Waiting with nothing pending still reports the error of the
    // last save, here with the prefix.
    std::string awaited = "nicht aufgerufen";
    awaitSurveySave(session, [&](std::exception_ptr error) { awaited = messageOf(error); });
    dispatcher->runPending();
    EXPECT_EQ(awaited, expected);

    std::string copied = "nicht aufgerufen";
    // Saving as new gives the document a fresh id and notes the old one in copiedFrom. The copy
    // starts again at revision 1, so the conflict no longer applies and the error text is cleared.
    saveSurveyAsNew(session, [&](std::exception_ptr error) { copied = messageOf(error); });
    ASSERT_TRUE(dispatcher->runUntil([&] { return copied != "nicht aufgerufen"; }));
    EXPECT_EQ(copied, "");
    EXPECT_EQ(session.saveError(), "");
    EXPECT_EQ(session.document()["copiedFrom"], doc["id"]);
    EXPECT_NE(session.document()["id"], doc["id"]);
    EXPECT_EQ(session.stored().localRevision, 1);
    EXPECT_EQ(storedValue(session.document(), "p01_projekt"), "Mein Stand");
    // The old row keeps what the other window stored.
    EXPECT_EQ(readStoredSurvey(direct, doc["id"].get<std::string>())->localRevision, 2);
    EXPECT_EQ(listSurveys(direct).size(), 2u);
}

TEST_F(SurveySessionTest, APhotoNoSaveCouldStoreIsOfferedAgain) {
    SurveySession session = open(StoredSurvey{survey_test::newSurvey()});
    const std::string photo = "photo taken during a save";
    // This save knows nothing of the photo and succeeds as revision 1. The next one brings the
    // photo but fails because of its text of 6001 characters, so the bytes must stay with the
    // session.
    queueSurveySave(session);  // running while the photo is added
    session.document()["media"].push_back(mediaEntry("m1", photo));
    session.document()["answers"]["p01_projekt"] = answer(std::string(6001, 'x'));
    queueSurveySave(session, false, {{sha256Hex(photo), photo}});

    // When the first save has finished, the photo still waits for the second.
    std::vector<std::size_t> heldAfterFirst;
    // The listener is added when two saves are already pending, so a count of 1 is seen just once,
    // after the first has finished. Dropping the held files on any successful save would lose the
    // photo at that point.
    session.addListener([&] {
        if (session.pendingSaves() == 1) heldAfterFirst.push_back(session.newFiles().count(sha256Hex(photo)));
    });
    settle(session);
    EXPECT_EQ(heldAfterFirst, (std::vector<std::size_t>{1}));
    EXPECT_EQ(session.saveError(), "Nicht gespeichert: Aufnahmetext ungültig oder zu lang.");
    EXPECT_EQ(session.newFiles().count(sha256Hex(photo)), 1u);
    EXPECT_EQ(session.stored().localRevision, 1);

    session.document()["answers"]["p01_projekt"] = answer("kurz");
    // No files are passed here. The photo still reaches the store because the session adds the
    // bytes it kept from the refused save.
    queueSurveySave(session);
    settle(session);
    EXPECT_EQ(session.saveError(), "");
    EXPECT_TRUE(session.newFiles().empty());
    EXPECT_EQ(readSurveyFile(direct, sha256Hex(photo)), photo);
}

TEST_F(SurveySessionTest, TransferredOnlyWhileNothingIsPending) {
    FixedClock clock(1772614800000000);  // 2026-03-04T09:00:00Z
    ScopedClock scoped(clock);
    Json doc = survey_test::newSurvey();
    doc["updatedAt"] = utcNowIso();  // a save at this instant keeps the hash
    // The record holds the document, local revision 0, remote revision 3 and the hash last
    // transferred. As that hash matches the document, the survey counts as transferred once it is
    // stored.
    SurveySession session = open(saveSurvey(direct, StoredSurvey{doc, 0, 3, surveyDocumentHash(doc)}));
    EXPECT_TRUE(isSurveyTransferred(session));
    EXPECT_EQ(surveySaveStatusText(session), "Lokal gespeichert · ans Büro übertragen");
    queueSurveySave(session);
    EXPECT_FALSE(isSurveyTransferred(session));
    EXPECT_EQ(surveySaveStatusText(session), "Wird lokal gespeichert …");
    settle(session);
    EXPECT_TRUE(isSurveyTransferred(session));
    // A changed answer changes the hash, so the survey stays untransferred even after the save has
    // finished.
    session.document()["answers"]["p01_projekt"] = answer("neu");
    queueSurveySave(session);
    settle(session);
    EXPECT_FALSE(isSurveyTransferred(session));
}

TEST_F(SurveySessionTest, RoofSheetsUpToThirty) {
    Json doc = survey_test::newSurvey();
    // With 29 sheets in place the next call adds the thirtieth at index 29, and the call after
    // that must be refused.
    for (int k = 0; k < 29; ++k) doc["roofs"].push_back(Json::object({{"id", "r" + std::to_string(k)}, {"answers", Json::object()}}));
    SurveySession session = open(StoredSurvey{doc});
    std::string added;
    addRoofSheet(session, [&](std::string id, std::exception_ptr error) {
        EXPECT_FALSE(error);
        added = id;
    });
    settle(session);
    EXPECT_TRUE(std::regex_match(added, std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(session.stored().document["roofs"][29]["id"], added);

    int calls = 0;
    // The inner handler checks the sentence and throws again, so that the outer macro can still
    // check the type of the exception.
    EXPECT_THROW(
        {
            try {
                addRoofSheet(session, [&](std::string, std::exception_ptr) { ++calls; });
            } catch (const FormatError& e) {
                EXPECT_STREQ(e.what(), "Höchstens 30 Dachblätter.");
                throw;
            }
        },
        FormatError);
    EXPECT_EQ(session.document()["roofs"].size(), 30u);
    // The refusal comes from the call itself: no sheet is added and no save queued. Running the
    // dispatcher afterwards shows that no late callback was posted either.
    EXPECT_EQ(session.pendingSaves(), 0);
    dispatcher->runPending();
    EXPECT_EQ(calls, 0);
}

TEST_F(SurveySessionTest, DisposedSessionStillSavesButNotifiesNobody) {
    SurveySession session = open(StoredSurvey{survey_test::newSurvey()});
    int notified = 0;
    session.addListener([&] { ++notified; });
    // Disposal silences the listeners only. A save queued afterwards is still written, and the
    // session still takes over the new revision.
    disposeSurveyController(session);
    queueSurveySave(session);
    settle(session);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(session.stored().localRevision, 1);
}

TEST(SurveySessionStore, AStoreThatCannotOpenFailsEverySave) {
    test::TempDir dir;
    // A plain file occupies the name of the folder that the store's own folder lies in, so the
    // store cannot be created. Constructing the worker and the session still succeeds; the failure
    // shows up as the error of the save.
    test::writeBytes(dir.file("vorort"), "a file where the folder belongs");
    auto dispatcher = std::make_shared<ManualDispatcher>();
    auto worker = std::make_shared<SurveyStoreWorker>(dispatcher, "planning:demo", dir.path());
    SurveySession session(worker, survey_test::smallTemplate(), StoredSurvey{survey_test::newSurvey()});
    queueSurveySave(session);
    ASSERT_TRUE(dispatcher->runUntil([&] { return session.pendingSaves() == 0; }));
    // Searching backwards from position 0 tests for the prefix at the start. The length check then
    // demands some reason after it, without fixing its wording.
    EXPECT_EQ(session.saveError().rfind("Nicht gespeichert: ", 0), 0u) << session.saveError();
    EXPECT_GT(session.saveError().size(), std::string("Nicht gespeichert: ").size());
}

}  // namespace
}  // namespace vantero
