/*
 * Pins the rules a survey document must meet, the exact content of a new one, the size limits and
 * the document hash. The base is a valid survey with a sample in each of its main parts; tests
 * change one place in it and compare the sentence of the refusal. The validator reports one
 * sentence per document, so the order of its rules matters wherever a document breaks several.
 */
#include <regex>

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "site_survey/survey_document.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

Json answer(const std::string& value = "") {
    return Json::object({{"value", value}, {"status", "recorded"}, {"source", "measured"}, {"note", ""}});
}

// The hash is made from the id and the size is free to choose, since validation sees the document
// alone and no file contents. That lets the size tests claim 20 MB without creating such a file.
Json media(const std::string& id, std::int64_t size, const std::string& roofId = "") {
    return Json::object({{"id", id},
                         {"sha256", sha256Hex(id)},
                         {"size", size},
                         {"name", id + ".jpg"},
                         {"mime", "image/jpeg"},
                         {"section", "dach"},
                         {"roofId", roofId},
                         {"motif", ""},
                         {"caption", ""},
                         {"addedAt", "2025-03-04T09:00:00.000Z"}});
}

Json line() {
    // Points are fractions from 0 to 1. One pair is written in whole numbers and the other in
    // reals, and both must be accepted.
    return Json::object({{"tool", "arrow"}, {"points", Json::array({Json::array({0, 0}), Json::array({1.0, 0.5})})}});
}

Json survey() {
    FixedClock clock(1741078800000000);  // 2025-03-04T09:00:00Z
    // Has to exist before the document is created, as the timestamps are taken then; the fixed
    // time ends when this function returns.
    ScopedClock scoped(clock);
    Json doc = newSurveyDocument("2025.1");
    doc["answers"]["p01_projekt"] = answer("Haus Berg");
    doc["roofs"].push_back(Json::object({{"id", "roof-1"}, {"answers", Json::object({{"dach_neigung", answer("35")}})}}));
    // Refers to the sheet added above. Pointing it at a sheet that does not exist is one of the
    // refused cases.
    doc["media"].push_back(media("m1", 2000000, "roof-1"));
    doc["media"][0]["annotations"] = Json::array({line()});
    // The key joins section and sheet with a slash. Paths in the rule table are split at dots, so
    // "dach/roof-1" stays one step there.
    doc["sketches"]["dach/roof-1"] = Json::array({line()});
    doc["exceptions"]["zaehler"] = Json::object({{"reason", "Keller verschlossen"}, {"owner", "Kunde"}, {"due", "KW 12"}});
    doc["team"]["officeNotes"].push_back(Json::object({{"id", "q1"}, {"field", "zaehler"}, {"roofId", ""},
                                                       {"text", "Zählernummer?"}, {"author", "Büro"},
                                                       {"date", "2025-03-05"}, {"resolved", false}}));
    return doc;
}

// Gives the sentence of the refusal, or an empty text when the document is accepted.
std::string check(const Json& doc) {
    return sentenceOf([&] { validateSurveyDocument(doc); });
}

TEST(SurveyDocument, NewDocument) {
    // The clock counts in microseconds: the 123000 at the end becomes the .123 in both timestamps
    // below.
    FixedClock clock(1741078800123000);
    ScopedClock scoped(clock);
    const Json doc = newSurveyDocument("2025.1");
    EXPECT_TRUE(std::regex_match(doc["id"].get<std::string>(), std::regex("[0-9a-f]{32}")));
    // Both documents are made at the same fixed time, so the id cannot depend on the clock alone.
    EXPECT_NE(doc["id"], newSurveyDocument("2025.1")["id"]);
    Json expected = doc;
    // The id differs on each run. With a fixed one in its place the whole text can be compared,
    // including the order of the keys.
    expected["id"] = "ID";
    EXPECT_EQ(writeJson(expected),
              R"({"kind":"vantero.site-survey","schemaVersion":1,"id":"ID","catalogVersion":"2025.1","companyId":"",)"
              R"("createdAt":"2025-03-04T09:00:00.123Z","updatedAt":"2025-03-04T09:00:00.123Z","status":"draft",)"
              R"("answers":{},"roofs":[],"media":[],"sketches":{},"exceptions":{},)"
              R"("team":{"assignee":"","appointment":"","officeNotes":[]}})");
    EXPECT_EQ(check(doc), "");
    EXPECT_EQ(check(survey()), "");
    // Without a project name the title is a fixed text; otherwise it is the answer to p01_projekt.
    EXPECT_EQ(surveyTitle(doc), "Neue Besichtigung");
    EXPECT_EQ(surveyTitle(survey()), "Haus Berg");
}

TEST(SurveyDocument, RulesInOrder) {
    // Lists one past a round count: 31 sheets against the 30 named in the refusal, 301 answers
    // where SizeLimits shows 300 to be accepted, and 201 lines.
    Json roofs31 = Json::array();
    for (int k = 0; k < 31; ++k) roofs31.push_back(Json::object({{"id", std::string("r").append(std::to_string(k))}, {"answers", Json::object()}}));
    Json answers301 = Json::object();
    for (int k = 0; k < 301; ++k) answers301[std::string("f").append(std::to_string(k))] = answer();
    Json lines201 = Json::array();
    for (int k = 0; k < 201; ++k) lines201.push_back(line());
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // An empty sentence means accepted. 20971520 bytes is 20 * 1024 * 1024 and passes, one byte
    // more does not, and 1.0 is refused because a size must be a whole number by type. Hashes must
    // be lower case, a plain date will do for createdAt, and null annotations are accepted.
    const Case cases[] = {
        {"kind", "vantero.survey", "Keine unterstützte Vor-Ort-Aufnahme."},
        {"schemaVersion", 2, "Keine unterstützte Vor-Ort-Aufnahme."},
        {"id", std::string(101, 'a'), "Aufnahmetext ungültig oder zu lang."},
        {"id", "mit blank", "Aufnahmekennung ungültig."},
        {"id", "", "Aufnahmekennung ungültig."},
        {"catalogVersion", std::string(41, '1'), "Aufnahmetext ungültig oder zu lang."},
        {"companyId", nullptr, "Aufnahmetext ungültig oder zu lang."},
        {"createdAt", "gestern", "Aufnahmezeitpunkt ungültig."},
        {"createdAt", "2025-03-04", ""},
        {"updatedAt", 1741078800, "Aufnahmetext ungültig oder zu lang."},
        {"status", "done", "Aufnahmestatus ungültig."},
        {"status", "returned", ""},
        {"answers", Json::array(), "Aufnahmefelder ungültig."},
        {"answers", answers301, "Aufnahmefelder ungültig."},
        {"answers.p01_projekt", "Haus", "Aufnahmefeld ungültig."},
        {"answers.p01_projekt.value", std::string(6001, 'v'), "Aufnahmetext ungültig oder zu lang."},
        {"answers.p01_projekt.note", nullptr, "Aufnahmetext ungültig oder zu lang."},
        {"answers.p01_projekt.status", "done", "Quelle oder Status ungültig."},
        {"answers.p01_projekt.source", "guess", "Quelle oder Status ungültig."},
        {"roofs", roofs31, "Höchstens 30 Dachblätter je Aufnahme."},
        {"roofs.0.id", "roof 1", "Dachblatt-Kennung ungültig."},
        {"roofs.0.answers", nullptr, "Aufnahmefelder ungültig."},
        {"media", Json::object(), "Höchstens 40 Originaldateien je Aufnahme."},
        {"media.0.id", nullptr, "Dateikennung ungültig."},
        {"media.0.sha256", std::string(64, 'A'), "Dateiprüfsumme fehlt."},
        {"media.0.size", 0, "Eine Datei darf höchstens 20 MB groß sein."},
        {"media.0.size", 1.0, "Eine Datei darf höchstens 20 MB groß sein."},
        {"media.0.size", 20971521, "Eine Datei darf höchstens 20 MB groß sein."},
        {"media.0.size", 20971520, ""},
        {"media.0.caption", std::string(4001, 'c'), "Aufnahmetext ungültig oder zu lang."},
        {"media.0.addedAt", nullptr, "Aufnahmetext ungültig oder zu lang."},
        {"media.0.mime", "image/gif", "Nicht unterstütztes Dateiformat."},
        {"media.0.roofId", "roof-9", "Datei verweist auf unbekanntes Dachblatt."},
        {"media.0.annotations", lines201, "Zu viele Skizzenlinien."},
        {"media.0.annotations", nullptr, ""},
        {"media.0.annotations.0.tool", "circle", "Skizzenlinie ungültig."},
        {"media.0.annotations.0.points.1", Json::array({0.5, 1.0001}), "Skizzenpunkt ungültig."},
        {"media.0.annotations.0.points.1", Json::array({0.2}), "Skizzenpunkt ungültig."},
        {"media.0.annotations.0.points.1", Json::array({"0.2", 0.1}), "Skizzenpunkt ungültig."},
        {"sketches", Json::array(), "Skizzen ungültig."},
        {"sketches.dach/roof-1.0.points", "x", "Skizzenlinie ungültig."},
        {"exceptions", nullptr, "Offene Punkte ungültig."},
        {"exceptions.zaehler", "später", "Offener Punkt ungültig."},
        {"exceptions.zaehler.due", std::string(2001, 'd'), "Aufnahmetext ungültig oder zu lang."},
        {"team", Json::array(), "Teamangaben ungültig."},
        {"team.appointment", std::string(101, 'a'), "Aufnahmetext ungültig oder zu lang."},
        {"team.officeNotes", Json::object(), "Zu viele Bürorückfragen."},
        {"team.officeNotes.0", 1, "Bürorückfrage ungültig."},
        {"team.officeNotes.0.author", nullptr, "Aufnahmetext ungültig oder zu lang."},
        {"team.officeNotes.0.resolved", "nein", "Rückfragestatus ungültig."},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh survey; otherwise the fault of an earlier case could be
        // the one reported.
        Json doc = survey();
        // Numbers in the path are array positions, so "media.0.size" is the size of the first
        // file.
        setValueAtPath(doc, c.path, c.value);
        EXPECT_EQ(check(doc), c.sentence) << c.path << " = " << writeJson(c.value);
    }
    Json twins = survey();
    // The copied sheet is valid by itself. Its repeated id is the fault, and it gets the same
    // sentence as a malformed id.
    twins["roofs"].push_back(twins["roofs"][0]);
    EXPECT_EQ(check(twins), "Dachblatt-Kennung ungültig.");
    Json sameMedia = survey();
    sameMedia["media"].push_back(sameMedia["media"][0]);
    EXPECT_EQ(check(sameMedia), "Dateikennung ungültig.");
    EXPECT_EQ(check(Json::array()), "Keine unterstützte Vor-Ort-Aufnahme.");
}

TEST(SurveyDocument, SizeLimits) {
    Json four = survey();
    four["media"] = Json::array();
    // Each file is exactly at the limit for one file. Four make 80 MB and break the 75 MB total;
    // three make 60 MB and pass.
    for (int k = 0; k < 4; ++k) four["media"].push_back(media(std::string("m").append(std::to_string(k)), 20971520));
    EXPECT_EQ(check(four), "Dateien dürfen zusammen höchstens 75 MB umfassen.");
    four["media"].erase(3);
    EXPECT_EQ(check(four), "");

    Json large = survey();
    // 2,000 characters of three bytes each per answer: 1.8 MB of texts only.
    std::string euros;
    for (int k = 0; k < 2000; ++k) euros += "\u20ac";
    // Makes room for the 300 answers below. With this one left in there would be 301, and the
    // count rule would refuse first.
    large["answers"].erase("p01_projekt");
    for (int k = 0; k < 300; ++k) large["answers"][std::string("f").append(std::to_string(k))] = answer(euros);
    EXPECT_EQ(check(large), "");
    // These go to the roof sheet so that neither set of answers exceeds its count. Now 360 texts
    // of 6,000 bytes make 2.16 MB, which is too much where 1.8 MB was accepted.
    for (int k = 0; k < 60; ++k) large["roofs"][0]["answers"][std::string("g").append(std::to_string(k))] = answer(euros);
    EXPECT_EQ(check(large), "Aufnahmedaten sind zu umfangreich.");
    // The size rule comes last.
    large["team"] = nullptr;
    EXPECT_EQ(check(large), "Teamangaben ungültig.");
}

TEST(SurveyDocument, HashIgnoresKeyOrderAndWholeRealsAndImportsAreGuarded) {
    const Json doc = survey();
    Json reordered = Json::object();
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc.items()) keys.push_back(key);
    // Objects keep the order in which keys are added, so this yields the same content with its
    // top-level keys reversed.
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) reordered[*k] = doc[*k];
    // The hash has to treat 2000000.0 like 2000000, although the validator refuses a size written
    // as a real.
    reordered["media"][0]["size"] = 2000000.0;
    EXPECT_EQ(surveyDocumentHash(reordered), surveyDocumentHash(doc));
    EXPECT_EQ(surveyDocumentHash(doc), fingerprint(doc));
    Json changed = doc;
    changed["status"] = "ready";
    EXPECT_NE(surveyDocumentHash(changed), surveyDocumentHash(doc));

    Json poisoned = doc;
    // A new document has no "copiedFrom" key, and with a plain text it is accepted, as shown
    // below. What is refused is the key "__proto__", even one level down.
    poisoned["copiedFrom"] = Json::object({{"__proto__", 1}});
    EXPECT_EQ(check(poisoned), "Ungültiger Importschlüssel.");
    Json copied = doc;
    copied["copiedFrom"] = "abc";
    EXPECT_EQ(check(copied), "");
}

}  // namespace
}  // namespace vantero
