/*
 * Checks which open points a survey still has against a small questionnaire, how number texts are
 * read, and how a session moves a survey between draft and ready. Most tests start from a survey
 * with nothing open, change one thing and compare the resulting issues as flat strings, in the
 * order they are reported. The last test works on a store in a temporary directory, so it pumps a
 * manual dispatcher until no save is pending before it reads the stored document.
 */
#include <gtest/gtest.h>

#include <optional>

#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_completion.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "support/format_failure.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using survey_test::answer;
using survey_test::mediaEntry;
using testing_support::sentenceOf;

// Nothing open: every required field recorded, one roof sheet, the photos.
Json completeSurvey() {
    Json doc = survey_test::newSurvey();
    doc["answers"]["p01_projekt"] = answer("Haus Berg");
    // A check is settled by its status, so the value can stay empty.
    doc["answers"]["p01_zugang"] = answer("", "recorded", "observed");
    // The sheet answers just the required roof fields. p03_neigung is optional and left out, so a
    // test can add it without replacing anything.
    doc["roofs"].push_back(Json::object(
        {{"id", "r1"},
         {"answers", Json::object({{"p03_flaeche", answer("Süd")}, {"p03_laenge", answer("12,5")}})}}));
    doc["media"].push_back(mediaEntry("m1", "ansicht", "ansicht"));
    // The roof motif is asked once per sheet, which is why this photo names r1 and the site photo
    // above names no sheet.
    doc["media"].push_back(mediaEntry("m2", "dach r1", "dach", "r1"));
    return doc;
}

// "id|label" plus " (nicht offenlassbar)" and " (begründet)" where they apply.
std::vector<std::string> describe(const std::vector<CompletionIssue>& issues) {
    std::vector<std::string> out;
    for (const CompletionIssue& i : issues) {
        // Four parts joined by bars: id, label, section and roof id. A bar at the end therefore
        // means that the point belongs to no roof sheet.
        std::string line = i.id + "|" + i.label + "|" + i.section + "|" + i.roofId;
        if (!i.waivable) line += " (nicht offenlassbar)";
        if (i.explained) line += " (begründet)";
        // Asserted here instead of printed, so each test that uses this helper also checks that
        // the issues block, even those that are explained.
        EXPECT_TRUE(i.blocking) << i.id;
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> evaluate(const Json& doc) { return describe(evaluateSurvey(survey_test::smallTemplate(), doc)); }

TEST(SurveyCompletion, CompleteSurveyHasNoIssues) { EXPECT_TRUE(evaluate(completeSurvey()).empty()); }

TEST(SurveyCompletion, WithoutRoofSheetsTheSheetItselfIsAsked) {
    Json doc = survey_test::newSurvey();
    doc["roofs"] = Json::array();
    // Without a sheet there is nothing to ask the p03 questions or the roof photo about, so a
    // single point for the missing sheet takes their place. Ids contain the roof id, which is
    // empty for points of the whole site; hence the leading slash and the double slash in
    // "photo//ansicht".
    EXPECT_EQ(evaluate(doc), (std::vector<std::string>{"/p01_projekt|Projekt|start|", "/p01_zugang|Zugang geklärt|start|",
                                                       "roofs|Dachblatt anlegen oder fehlende Aufnahme begründen|roof|",
                                                       "photo//ansicht|Foto fehlt: Ansicht|start|"}));
    // A reason alone does not explain a point. The owner is a single space here and counts as
    // missing; once it has text the point is explained, although the due date is still empty.
    doc["exceptions"]["roofs"] = Json::object({{"reason", "Flachdach nicht begehbar"}, {"owner", " "}, {"due", ""}});
    EXPECT_EQ(evaluate(doc)[2], "roofs|Dachblatt anlegen oder fehlende Aufnahme begründen|roof|");
    doc["exceptions"]["roofs"]["owner"] = "Büro";
    EXPECT_EQ(evaluate(doc)[2], "roofs|Dachblatt anlegen oder fehlende Aufnahme begründen|roof| (begründet)");
}

// Each case sets a single answer in the complete survey, so the listed issues come from that
// answer alone.
TEST(SurveyCompletion, FieldRules) {
    struct Case {
        const char* name;
        const char* field;  // p01_ in the document's answers, p03_ on roof sheet r1
        Json answer;
        std::vector<std::string> issues;
    };
    // p03_neigung takes 0 to 2 with the bounds included: "2" passes, "2,01" and "-0.5" do not. A
    // note settles a required field as not applicable, but not as inaccessible. An unknown source
    // is an issue for a recorded number field and none for text, and a field can raise its number
    // and its source issue together.
    const Case cases[] = {
        {"not applicable with a note", "p01_projekt", answer("", "notApplicable", "unknown", "Kein Projektname"), {}},
        {"not applicable without a note", "p01_projekt", answer("", "notApplicable", "unknown", " "),
         {"/p01_projekt|Projekt|start|"}},
        {"inaccessible even with a note", "p01_projekt", answer("", "inaccessible", "unknown", "verschlossen"),
         {"/p01_projekt|Projekt|start|"}},
        {"required text blank", "p01_projekt", answer("  "), {"/p01_projekt|Projekt|start|"}},
        {"required check recorded without value", "p01_zugang", answer("", "recorded", "unknown"), {}},
        {"required check open", "p01_zugang", answer("", "open", "unknown", "später"),
         {"/p01_zugang|Zugang geklärt|start|"}},
        {"optional field open without note", "p01_zaehler", answer("", "open", "unknown"),
         {"/p01_zaehler|Zähler: Grund ergänzen|start|"}},
        {"optional field open with note", "p01_zaehler", answer("", "open", "unknown", "Keller zu"), {}},
        {"text field with unknown source", "p01_projekt", answer("Haus", "recorded", "unknown"), {}},
        {"1,5 in [0, 2]", "p03_neigung", answer("1,5"), {}},
        {"2 on the bound", "p03_neigung", answer("2"), {}},
        {"1.234,5 is no number", "p03_neigung", answer("1.234,5"),
         {"r1/p03_neigung/number|Neigung: Zahlenwert prüfen|roof|r1 (nicht offenlassbar)"}},
        {"above max", "p03_neigung", answer("2,01"),
         {"r1/p03_neigung/number|Neigung: Zahlenwert prüfen|roof|r1 (nicht offenlassbar)"}},
        {"below min", "p03_neigung", answer("-0.5"),
         {"r1/p03_neigung/number|Neigung: Zahlenwert prüfen|roof|r1 (nicht offenlassbar)"}},
        {"not finite", "p03_neigung", answer("inf"),
         {"r1/p03_neigung/number|Neigung: Zahlenwert prüfen|roof|r1 (nicht offenlassbar)"}},
        {"source unknown", "p03_neigung", answer("1,5", "recorded", "unknown"),
         {"r1/p03_neigung/source|Neigung: Quelle ergänzen|roof|r1 (nicht offenlassbar)"}},
        {"no number and no source", "p03_laenge", answer("zwölf", "recorded", "unknown"),
         {"r1/p03_laenge/number|Länge: Zahlenwert prüfen|roof|r1 (nicht offenlassbar)",
          "r1/p03_laenge/source|Länge: Quelle ergänzen|roof|r1 (nicht offenlassbar)"}},
        {"a number field not recorded is not read", "p03_laenge", answer("x", "notApplicable", "unknown", "fehlt"), {}},
    };
    for (const Case& c : cases) {
        Json doc = completeSurvey();
        const std::string field = c.field;
        // rfind with position 0 can match only at the start, so this is a prefix test. Binding a
        // reference matters: the assignment below has to change doc itself, not a copy of its
        // answers.
        Json& answers = field.rfind("p03_", 0) == 0 ? doc["roofs"][0]["answers"] : doc["answers"];
        answers[field] = c.answer;
        EXPECT_EQ(evaluate(doc), c.issues) << c.name;
    }
}

TEST(SurveyCompletion, NumberTextReadAsTheGermanReaderReadsIt) {
    struct Case {
        const char* text;
        // Empty when the text is refused. Blank input is not refused and comes back as typed.
        std::optional<std::string> value;
        const char* refusal;
    };
    // Grouping points and trailing decimal zeros are dropped: "4.500,5" gives "4500,5" and "4,50"
    // gives "4,5". Two points, as in "12.345.678", can only be grouping, while "4.500" could mean
    // 4500 or 4,5 and is refused with both readings offered.
    const Case cases[] = {
        {"4500", "4500", ""},
        {"4,50", "4,5", ""},
        {"4.500,5", "4500,5", ""},
        {"12.345.678", "12345678", ""},
        {"", "", ""},
        {"  ", "  ", ""},
        {"4.500", std::nullopt,
         "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000). Bitte 4500 "
         "oder 4,5 eingeben."},
        {"1.234,5,6", std::nullopt, "Zahl eingeben, z. B. 1234,56 oder 1.234,56"},
    };
    for (const Case& c : cases) {
        const SurveyNumberReading reading = readSurveyNumberText(c.text);
        EXPECT_EQ(reading.value, c.value) << c.text;
        EXPECT_EQ(reading.refusal, c.refusal) << c.text;
    }
    // What a number field stores passes the completion check's reading.
    Json doc = completeSurvey();
    // "1.234,5" is stored as "1234,5", which lies within the 0 to 100000 of p03_laenge.
    doc["roofs"][0]["answers"]["p03_laenge"] = answer(*readSurveyNumberText("1.234,5").value);
    EXPECT_TRUE(evaluate(doc).empty());
}

TEST(SurveyCompletion, NumberAndSourcePointsCannotBeLeftOpen) {
    Json doc = completeSurvey();
    // 9 is above the maximum of 2 and the source is unknown, so both the number and the source
    // point are raised.
    doc["roofs"][0]["answers"]["p03_neigung"] = answer("9", "recorded", "unknown");
    for (const char* id : {"r1/p03_neigung/number", "r1/p03_neigung/source"}) {
        // Reason and owner are both filled in, which would explain a waivable point; for these two
        // it must have no effect.
        doc["exceptions"][id] = Json::object({{"reason", "Schätzung"}, {"owner", "Büro"}, {"due", ""}});
    }
    for (const CompletionIssue& issue : evaluateSurvey(survey_test::smallTemplate(), doc)) {
        EXPECT_FALSE(issue.explained) << issue.id;
        EXPECT_FALSE(issue.waivable) << issue.id;
    }
}

TEST(SurveyCompletion, PhotosPerRoofSheetAndOfficeQueries) {
    Json doc = completeSurvey();
    // The second sheet answers its required fields, so its photo is all that is left to ask for.
    doc["roofs"].push_back(
        Json::object({{"id", "r2"}, {"answers", Json::object({{"p03_flaeche", answer("Nord")}, {"p03_laenge", answer("4")}})}}));
    // Another photo of r1 does nothing for r2, and the PDF does not count as a photo although its
    // motif and sheet are right. The photo of r2 therefore stays missing.
    doc["media"].push_back(mediaEntry("m3", "dach r1 again", "dach", "r1"));
    doc["media"].push_back(mediaEntry("m4", "dach pdf", "dach", "r2", "application/pdf"));
    // q1 is resolved and raises nothing. q2 is still open and is listed under the closing section,
    // but keeps the roof id it was asked about.
    doc["team"]["officeNotes"] = Json::array(
        {Json::object({{"id", "q1"}, {"field", "p01_zaehler"}, {"roofId", ""}, {"text", "Zählernummer?"},
                       {"author", "Büro"}, {"date", ""}, {"resolved", true}}),
         Json::object({{"id", "q2"}, {"field", "p03_flaeche"}, {"roofId", "r2"}, {"text", "Gaube vermessen?"},
                       {"author", "Büro"}, {"date", ""}, {"resolved", false}})});
    EXPECT_EQ(evaluate(doc), (std::vector<std::string>{"photo/r2/dach|Foto fehlt: Dachfläche|roof|r2",
                                                       "note/q2|Bürorückfrage: Gaube vermessen?|closing|r2"}));
}

class MarkReadyTest : public testing::Test {
protected:
    // Declared before the worker because the worker's initialiser reads its path. Members are
    // destroyed in reverse order, so the directory also outlives the fixture's hold on the worker.
    test::TempDir dir;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<SurveyStoreWorker> worker =
        std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("demo"), dir.path());

    // Saves the document and its files through a store opened just for this call, then starts the
    // session from the saved result. Later saves of the session go through the shared worker.
    SurveySession open(Json doc) {
        SurveyFiles files;
        // The same texts that completeSurvey() passes to mediaEntry(), so the hashes in its media
        // entries match these files.
        for (const char* bytes : {"ansicht", "dach r1"}) files.emplace(sha256Hex(bytes), bytes);
        SurveyStore direct = openSurveyStore(surveyStoreKey("demo"), dir.path());
        return SurveySession(worker, survey_test::smallTemplate(), saveSurvey(direct, StoredSurvey{doc}, files));
    }
    void settle(const SurveySession& session) {
        // ASSERT_TRUE leaves only this helper: if the saves do not finish, the test is marked as
        // failed but the caller carries on.
        ASSERT_TRUE(dispatcher->runUntil([&] { return session.pendingSaves() == 0; }));
    }
};

TEST_F(MarkReadyTest, RefusedWhileAPointIsUnexplained) {
    Json doc = completeSurvey();
    doc["answers"].erase("p01_projekt");
    SurveySession session = open(doc);
    // A refusal must leave no trace: the status stays draft and no save is queued.
    EXPECT_EQ(sentenceOf([&] { markSurveyReady(session); }), kSurveyNotComplete);
    EXPECT_EQ(session.document()["status"], "draft");
    EXPECT_EQ(session.pendingSaves(), 0);

    // Starts with a text the callback never assigns, so a callback that is not called cannot pass
    // for a success.
    std::string failure = "nicht aufgerufen";
    // The reason has spaces around it and there is no due date. The stored entry below has the
    // reason trimmed and "due" added as an empty text.
    storeLeaveOpenEntry(session, "/p01_projekt", Json::object({{"reason", "  Kunde nennt ihn später "}, {"owner", "Büro"}}),
                        [&](std::exception_ptr error) { failure = error ? "Fehler" : ""; });
    settle(session);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(session.stored().document["exceptions"]["/p01_projekt"],
              Json::object({{"reason", "Kunde nennt ihn später"}, {"owner", "Büro"}, {"due", ""}}));

    // The project name is still missing, but the explained point no longer stands in the way.
    markSurveyReady(session);
    EXPECT_EQ(session.document()["status"], "ready");
    settle(session);
    EXPECT_EQ(session.stored().document["status"], "ready");
    // An ordinary save after that takes the survey back from ready to draft.
    queueSurveySave(session);
    settle(session);
    EXPECT_EQ(session.stored().document["status"], "draft");
}

}  // namespace
}  // namespace vantero
