// A survey taken into a planning project: the pure import (fields,
// siteSurveys, attachments), the stored originals in the attachment folder
// and the adoption's order of trial, copy and import.
#include <gtest/gtest.h>

#include <fstream>

#include "document/project_document.hpp"
#include "exports/handoff_section.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_import.hpp"
#include "site_survey/survey_originals.hpp"
#include "support/format_failure.hpp"
#include "workspace/files.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using survey_test::answer;
using survey_test::mediaEntry;
using testing_support::sentenceOf;

// Short texts serve as file contents. Files are found by the hash of these bytes, and their type
// is whatever mediaEntry() is told.
const std::string kPhoto = "JPEG photo bytes";
const std::string kVoice = "RIFF voice note";
const std::string kPlan = "%PDF plan";

const ProjectDocumentService& documents() {
    // Built on the first call and shared by the tests after that, so the reference data is loaded
    // once.
    static const ProjectDocumentService service(loadReferenceData(assetsDirectory()),
                                                parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"",
                                                  "email":"","web":"","street":"","city":"","logo":""})"));
    return service;
}

Json project() {
    Json p = documents().createProjectDocument();
    // Values of its own for title and customer show whether an import has overwritten them.
    p["meta"]["title"] = "Planung Süd";
    p["meta"]["customerName"] = "Anna Berg";
    return p;
}

SurveyFiles filesOf(std::initializer_list<std::string> bytes) {
    SurveyFiles out;
    // The key is the hash of the content, so passing the same bytes twice gives one file.
    for (const std::string& b : bytes) out.emplace(sha256Hex(b), b);
    return out;
}

// Title, customer and address answered; a photo, a voice note and a PDF.
Json surveyWithMedia() {
    Json doc = survey_test::newSurvey();
    // The three answers differ in what may be handed over: the project name is recorded, the
    // customer is still open, and the address is recorded but is no hand-over field.
    doc["answers"]["p01_projekt"] = answer("  Haus Berg ");
    doc["answers"]["p01_kunde"] = answer("Familie Berg", "open");
    doc["answers"]["p01_adresse"] = answer("Bergweg 1");
    doc["media"].push_back(mediaEntry("m1", kPhoto));
    doc["media"].push_back(mediaEntry("m2", kVoice, "", "", "audio/wav"));
    doc["media"].push_back(mediaEntry("m3", kPlan, "", "", "application/pdf"));
    doc["media"][0]["caption"] = "Südseite";
    return doc;
}

// Matches the media of surveyWithMedia(). Surveys that use only some of these files are imported
// with it too, so files without an entry are tolerated.
const SurveyFiles& mediaFiles() {
    static const SurveyFiles files = filesOf({kPhoto, kVoice, kPlan});
    return files;
}

// Imports with trial paths, which are "embedded:" plus the hash, so no original has to be stored
// first. The questionnaire is the installed one, not the small one of the fixtures.
Json imported(const Json& into, const Json& survey, const std::vector<std::string>& selected = {}) {
    return importSurveyIntoProject(into, survey, mediaFiles(), trialSurveyOriginalPaths(mediaFiles()), selected,
                                   loadSurveyTemplate());
}

std::vector<std::string> attachmentIds(const Json& p) {
    std::vector<std::string> ids;
    for (const Json& a : p["handoff"]["attachments"]) ids.push_back(a["id"].get<std::string>());
    return ids;
}

TEST(SurveyImport, MediaBecomeAttachmentsAndTheSurveyIsKeptWhole) {
    const Json survey = surveyWithMedia();
    const Json before = project();
    const Json result = imported(before, survey);
    const std::string id = survey["id"].get<std::string>();

    ASSERT_EQ(result["siteSurveys"].size(), 1u);
    // The survey is kept unchanged, including answers that were not selected and the media that
    // also became attachments.
    EXPECT_EQ(result["siteSurveys"][0], survey);
    // Answers that were not selected reach no project field.
    EXPECT_EQ(result["meta"], before["meta"]);
    EXPECT_EQ(before.contains("siteSurveys"), false);  // the input is not touched

    const Json& photo = result["handoff"]["attachments"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : photo.items()) keys.push_back(key);
    // Compared as a list, so the order of the keys is fixed as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "path", "category", "sha256", "size", "addedAt", "notes",
                                              "surveyId", "surveyMediaId"}));
    // Survey id and media id together make the attachment id, which keeps equal media ids of
    // different surveys apart.
    EXPECT_EQ(photo["id"], "survey-" + id + "-m1");
    EXPECT_EQ(photo["path"], "embedded:" + sha256Hex(kPhoto));
    EXPECT_EQ(photo["size"], kPhoto.size());
    EXPECT_EQ(photo["addedAt"], "2026-03-04T09:00:00.000Z");
    // The section by its title in the questionnaire, not its key.
    EXPECT_EQ(photo["notes"], "Fotos und Unterlagen · Südseite");
    EXPECT_EQ(photo["surveyId"], id);
    EXPECT_EQ(photo["surveyMediaId"], "m1");
    struct Case {
        std::size_t index;
        const char* category;
    };
    // Only the image becomes a "photo"; the voice note and the PDF both fall under "other".
    for (const Case c : {Case{0, "photo"}, Case{1, "other"}, Case{2, "other"}}) {
        EXPECT_EQ(result["handoff"]["attachments"][c.index]["category"], c.category) << c.index;
    }
}

TEST(SurveyImport, OnlyTickedRecordedHandoverAnswersAreWritten) {
    const Json survey = surveyWithMedia();
    // Only the project name is ticked, so the customer of the project must stay as it was.
    const Json titled = imported(project(), survey, {"p01_projekt"});
    EXPECT_EQ(titled["meta"]["title"], "  Haus Berg ");  // unchanged, spaces and all
    EXPECT_EQ(titled["meta"]["customerName"], "Anna Berg");
    EXPECT_TRUE(isReleasableSurveyAnswer(survey, "p01_projekt"));
    EXPECT_FALSE(isReleasableSurveyAnswer(survey, "p01_kunde"));

    Json blank = survey;
    blank["answers"]["p01_projekt"] = answer("   ");
    Json unanswered = survey;
    unanswered["answers"].erase("p01_kunde");
    struct Case {
        const char* name;
        Json survey;
        std::vector<std::string> selected;
        std::string sentence;
    };
    // The address is recorded and filled in, but it is still refused because it is no hand-over
    // field. In the last case p01_kunde alone would give the sentence about recorded answers;
    // getting the other one shows that the whole selection is held against the table first.
    const Case cases[] = {
        {"status open", survey, {"p01_kunde"}, kOnlyRecordedAnswers},
        {"blank value", blank, {"p01_projekt"}, kOnlyRecordedAnswers},
        {"no answer", unanswered, {"p01_kunde"}, kOnlyRecordedAnswers},
        {"field outside the table", survey, {"p01_adresse"}, kNotAHandoverField},
        {"table checked before answers", survey, {"p01_kunde", "p01_adresse"}, kNotAHandoverField},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { imported(project(), c.survey, c.selected); }), c.sentence) << c.name;
    }
}

TEST(SurveyImport, TwentySurveysAtMostAndAgainReplacesTheEntryAndItsAttachments) {
    Json p = project();
    std::vector<Json> surveys;
    for (int i = 0; i < 20; ++i) {
        // Each new survey has its own id, so the twenty imports add entries instead of replacing
        // one. The media id "m" is the same in all of them.
        Json s = survey_test::newSurvey();
        s["media"].push_back(mediaEntry("m", kPhoto));
        surveys.push_back(s);
        p = imported(p, s);
    }
    ASSERT_EQ(p["siteSurveys"].size(), 20u);
    ASSERT_EQ(p["handoff"]["attachments"].size(), 20u);
    // This survey has a new id and would be the 21st. The limit does not stop the import further
    // down, which replaces an entry while the project is full.
    EXPECT_EQ(sentenceOf([&] { imported(p, surveyWithMedia()); }), kTooManyProjectSurveys);

    // The fifth again, now with an answer and two media: it moves to the
    // end with its new attachments; the others stay as they were.
    Json again = surveys[4];
    again["answers"]["p01_projekt"] = answer("Neu");
    again["media"].push_back(mediaEntry("n", kPlan, "", "", "application/pdf"));
    const Json replaced = imported(p, again);
    ASSERT_EQ(replaced["siteSurveys"].size(), 20u);
    EXPECT_EQ(replaced["siteSurveys"][19], again);
    const std::string prefix = "survey-" + again["id"].get<std::string>() + "-";
    std::vector<std::string> ids = attachmentIds(replaced);
    // Twenty attachments, less the old one of this survey, plus its two new ones.
    EXPECT_EQ(ids.size(), 21u);
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [&](const std::string& i) { return i.starts_with(prefix); }), 2);
    // The 19 attachments of the other surveys take positions 0 to 18, so the new ones follow at 19
    // and 20 in media order.
    EXPECT_EQ(ids[19], prefix + "m");
    EXPECT_EQ(ids[20], prefix + "n");

    // Adopting the same survey twice leaves one entry and one set.
    const Json once = imported(project(), surveyWithMedia());
    // Feeds back the survey as the project stored it, which must lead to the same entry and the
    // same attachments.
    const Json twice = imported(once, once["siteSurveys"][0]);
    EXPECT_EQ(twice["siteSurveys"], once["siteSurveys"]);
    EXPECT_EQ(twice["handoff"]["attachments"], once["handoff"]["attachments"]);
}

TEST(SurveyImport, NotesAreCutToOneThousandUnitsBetweenCharacters) {
    Json survey = surveyWithMedia();
    struct Case {
        const char* name;
        std::string caption;
        // Expected length in UTF-16 units, not in bytes: the separator in the notes takes two
        // bytes in UTF-8 but counts as one unit.
        std::size_t units;
    };
    // "Fotos und Unterlagen · " is 23 units; the emoji is a surrogate pair (2 units).
    const Case cases[] = {
        {"fits", std::string(977, 'a'), 1000},
        {"cut", std::string(1500, 'a'), 1000},
        {"pair across the limit", std::string(976, 'a') + "\xF0\x9F\x93\xB7", 999},
    };
    // With the 23 units in front, 977 letters give exactly 1000, and 1500 letters would give 1523
    // and are cut to 1000. 976 letters reach 999; the emoji would end at 1001, and since half a
    // pair must not remain it is dropped whole, leaving 999.
    for (const Case& c : cases) {
        survey["media"][0]["caption"] = c.caption;
        const Json result = imported(project(), survey);
        const std::string notes = result["handoff"]["attachments"][0]["notes"].get<std::string>();
        EXPECT_EQ(utf16Length(notes), c.units) << c.name;
        EXPECT_TRUE(notes.starts_with("Fotos und Unterlagen · aaa")) << c.name;
    }
}

TEST(SurveyImport, HandoverRulesRefuseWhatTheSurveyAllows) {
    Json longName = surveyWithMedia();
    // One character over the 180 the hand-over allows for a name.
    longName["media"][1]["name"] = std::string(181, 'n');
    Json loose = surveyWithMedia();
    loose["media"][2]["addedAt"] = "gestern";
    Json full = project();
    // 48 existing attachments and the three of the survey make 51, one more than allowed.
    for (int i = 0; i < 48; ++i) {
        Json a = Json::object({{"id", "a" + std::to_string(i)}, {"name", "x.pdf"}, {"path", "/x"},
                               {"category", "other"}, {"sha256", sha256Hex("x")}, {"size", 1},
                               {"addedAt", "2026-03-01T10:00:00.000Z"}, {"notes", ""}});
        full["handoff"]["attachments"].push_back(a);
    }
    struct Case {
        const char* name;
        Json project;
        Json survey;
        std::string sentence;
    };
    const Case cases[] = {
        {"51 attachments", full, surveyWithMedia(), "Höchstens 50 Projektunterlagen zuordnen."},
        {"name of 181 characters", project(), longName, "Projektunterlage Name: Text mit höchstens 180 Zeichen erforderlich."},
        {"addedAt no instant", project(), loose, "Zeitpunkt der Projektunterlage ungültig."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { imported(c.project, c.survey); }), c.sentence) << c.name;
    }

    const Json survey = surveyWithMedia();
    SurveyOriginalPaths paths = trialSurveyOriginalPaths(mediaFiles());
    // The file itself is supplied and only its path is missing, which has a refusal of its own.
    paths.erase(sha256Hex(kPlan));
    const SurveyTemplate questions = loadSurveyTemplate();
    EXPECT_EQ(sentenceOf([&] { importSurveyIntoProject(project(), survey, mediaFiles(), paths, {}, questions); }),
              kOriginalPathMissing);
    // Voice note and PDF are both missing here. The refusal names the first of them in media
    // order, by the name in the survey; mediaEntry() calls the voice note m2.jpg.
    EXPECT_EQ(sentenceOf([&] { importSurveyIntoProject(project(), survey, filesOf({kPhoto}), paths, {}, questions); }),
              "Originaldatei fehlt oder ist beschädigt: m2.jpg");
}

class SurveyOriginals : public ::testing::Test {
protected:
    test::TempDir dir;
    // Not created by the fixture, so its existence tells whether an adoption has written anything.
    std::filesystem::path folder() const { return dir.path() / "project-attachments"; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Iterating over a missing directory would throw; here it simply counts as having no
        // files.
        if (!std::filesystem::exists(folder())) return out;
        for (const auto& entry : std::filesystem::directory_iterator(folder())) {
            out.push_back(entry.path().filename().string());
        }
        // The order of a directory listing is unspecified, so it is sorted to make comparisons
        // stable.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The project name is ticked in each input, so its answer is written to the project title. A
    // test can change the company folder afterwards.
    SurveyAdoptionInput input(Json into, Json survey = surveyWithMedia()) const {
        return {std::move(into), std::move(survey), std::make_shared<const SurveyFiles>(mediaFiles()),
                {"p01_projekt"}, dir.path(), loadSurveyTemplate()};
    }
};

TEST_F(SurveyOriginals, StoredOnceUnderTheirHashAndVerifiedAfterwards) {
    std::vector<std::size_t> progress;
    // The callback runs once per file, with the number done so far and the total.
    const SurveyOriginalPaths paths =
        copySurveyOriginals(dir.path(), mediaFiles(), [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, 3u);
            progress.push_back(done);
        });
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3}));
    std::vector<std::string> hashes;
    for (const auto& [hash, bytes] : mediaFiles()) {
        hashes.push_back(hash);
        // The file name is the bare hash, without an extension.
        EXPECT_EQ(paths.at(hash), (folder() / hash).string());
        EXPECT_EQ(readTextFile(folder() / hash), bytes);
    }
    std::sort(hashes.begin(), hashes.end());
    EXPECT_EQ(names(), hashes);  // no temporary file left

    // Again: only verified, the files stay as they are.
    const auto written = std::filesystem::last_write_time(folder() / sha256Hex(kPhoto));
    EXPECT_EQ(copySurveyOriginals(dir.path(), mediaFiles()), paths);
    // An unchanged write time shows that the existing file was checked and not written again.
    EXPECT_EQ(std::filesystem::last_write_time(folder() / sha256Hex(kPhoto)), written);
}

TEST_F(SurveyOriginals, WrongContentOrKeyStopsWithoutWriting) {
    std::filesystem::create_directories(folder());
    const auto damaged = folder() / sha256Hex(kVoice);
    // The name is a correct hash but the content does not belong to it. The copy has to stop here
    // instead of replacing the file or accepting it.
    writeTextFile(damaged, "other bytes");
    EXPECT_EQ(sentenceOf([&] { copySurveyOriginals(dir.path(), mediaFiles()); }), kStoredOriginalDamaged);
    EXPECT_EQ(readTextFile(damaged), "other bytes");  // never overwritten
    // Files before it in map order stay for a later adoption to reuse.
    const std::vector<std::string> before = names();
    // A hash in hex has 64 characters, so no leftover temporary file with another name length is
    // among them.
    for (const std::string& name : before) EXPECT_EQ(name.size(), 64u) << name;

    struct Case {
        const char* name;
        SurveyFiles files;
    };
    const std::string upper = [] {
        std::string h = sha256Hex(kPlan);
        // toupper is undefined for negative values, which a plain char may hold; hence the cast to
        // unsigned char first.
        for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return h;
    }();
    // The bytes of the second and third case are right and only the key is wrong. A key must be
    // exactly the lower-case hash of its bytes, because it becomes the file name.
    const Case cases[] = {
        {"bytes of another hash", SurveyFiles{{sha256Hex(kPlan), "changed"}}},
        {"upper-case key", SurveyFiles{{upper, kPlan}}},
        {"a path as key", SurveyFiles{{"../" + sha256Hex(kPlan), kPlan}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { copySurveyOriginals(dir.path(), c.files); }), kSurveyFileHashMismatch) << c.name;
    }
    EXPECT_EQ(names(), before);
    // Joined to the attachment folder, the key starting with "../" would lead to this place one
    // level up.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / sha256Hex(kPlan)));
}

TEST_F(SurveyOriginals, AdoptionWritesFilesOnlyAfterTheTrialPassed) {
    const Json result = prepareSurveyAdoption(input(project()), documents());
    EXPECT_EQ(result["meta"]["title"], "  Haus Berg ");
    EXPECT_EQ(names().size(), 3u);
    // The result carries the paths of the stored files, no longer the "embedded:" paths of the
    // trial.
    for (const Json& a : result["handoff"]["attachments"]) {
        EXPECT_EQ(a["path"], (folder() / a["sha256"].get<std::string>()).string());
    }
    // Must not throw: the adopted project has to pass the rules for opening a document.
    documents().openProjectDocument(result);

    // Refusals of the import and of the whole-document rules write nothing.
    test::TempDir other;
    Json longTitle = surveyWithMedia();
    // 501 characters fit a survey answer but exceed the 500 allowed for a project title, so only
    // the rules for the whole project can refuse this one.
    longTitle["answers"]["p01_projekt"] = answer(std::string(501, 't'));
    Json full = project();
    for (int i = 0; i < 20; ++i) full["siteSurveys"].push_back(survey_test::newSurvey());
    Json longName = surveyWithMedia();
    longName["media"][2]["name"] = std::string(181, 'n');
    struct Case {
        const char* name;
        SurveyAdoptionInput input;
        std::string sentence;
    };
    Case cases[] = {
        {"title too long for the project", input(project(), longTitle), "Projekttitel: Text mit höchstens 500 Zeichen erforderlich."},
        {"21st survey", input(full), kTooManyProjectSurveys},
        {"a name the hand-over refuses", input(project(), longName),
         "Projektunterlage Name: Text mit höchstens 180 Zeichen erforderlich."},
    };
    for (Case& c : cases) {
        // input() has set the company folder to dir, so it is redirected here; the loop takes the
        // cases by non-const reference for that.
        c.input.companyFolder = other.path();
        EXPECT_EQ(sentenceOf([&] { prepareSurveyAdoption(c.input, documents()); }), c.sentence) << c.name;
        // Not even the folder may exist, since each of these refusals comes from the trial, before
        // anything is copied.
        EXPECT_FALSE(std::filesystem::exists(other.path() / "project-attachments")) << c.name;
    }
}

}  // namespace
}  // namespace vantero
