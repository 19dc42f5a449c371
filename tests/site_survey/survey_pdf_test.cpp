/*
 * Builds survey PDFs from JSON documents and reads them back with PDF command line tools as text,
 * outline, fonts and images. The first tests call assembleSurveyPdf directly with photos prepared
 * beforehand, so they need no store or dispatcher. The fixture further down runs buildSurveyPdf on
 * a stored survey, where results arrive while the test pumps the dispatcher. Many expected texts
 * are long phrases spanning several fields, so they fix the order of the parts and also prove that
 * nothing is printed between them.
 */
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "site_survey/survey_document.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_guide_pdf.hpp"
#include "site_survey/survey_pdf.hpp"
#include "survey_pdf_fixture.hpp"
#include "workspace/background_job.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using namespace survey_test;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// pdftotext drops the blanks around the "/" of a page number now and then.
std::string withoutBlanks(std::string text) {
    // Page text and expected phrase both go through this, so "1 / 6" and "1/ 6" compare equal as
    // "1/6".
    std::erase(text, ' ');
    return text;
}

std::string messageOf(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined, so success is answered first, as an empty
    // string. Tests therefore read an empty message as "no error".
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

Json roof(const std::string& id, const std::string& name) {
    Json answers = Json::object();
    // The answer to this field doubles as the name of the sheet in its heading. An empty name
    // leaves the field without any answer, which prints as open, rather than recording a blank
    // one.
    if (!name.empty()) answers["p03_flaeche"] = answer(name);
    return Json::object({{"id", id}, {"answers", answers}});
}

// Every required field recorded, one roof sheet "Süd" and both photos.
Json completeSurvey(const std::string& photo) {
    Json doc = newSurvey();
    doc["updatedAt"] = "2026-03-04T09:15:00.000Z";
    doc["answers"]["p01_projekt"] = answer("Haus Berger");
    // A check carries no value text; its recorded status is the answer, so an empty value does not
    // leave it open.
    doc["answers"]["p01_zugang"] = answer("", "recorded", "observed");
    doc["roofs"].push_back(roof("r1", "Süd"));
    doc["roofs"][0]["answers"]["p03_laenge"] = answer("12,5");
    doc["media"].push_back(mediaEntry("m1", photo, "ansicht"));
    // The same bytes under a second id: one hash, but two attachments and so two file pages.
    doc["media"].push_back(mediaEntry("m2", photo, "dach", "r1"));
    return doc;
}

std::string build(const Json& doc, const PreparedSurveyPhotos& photos = {}, const std::string& keep = "") {
    const std::string pdf = assembleSurveyPdf(smallTemplate(), doc, photos);
    // The command does nothing with the PDF; the call is made just to pass on the name to keep it
    // under.
    if (!keep.empty()) pdfTool(pdf, "true", keep);
    return pdf;
}

PreparedSurveyPhotos prepared(const std::vector<std::string>& originals) {
    PreparedSurveyPhotos out;
    // Keyed by the hash of the original, not of the prepared JPEG, so repeated originals share one
    // entry. A picture that cannot be prepared still gets an entry, holding no photo.
    for (const std::string& bytes : originals) out[sha256Hex(bytes)] = prepareSurveyPdfPhoto(bytes);
    return out;
}

int pageCount(const std::string& pdf) { return std::stoi(pdfInfoValue(pdf, "Pages")); }

TEST(SurveyPdf, DocumentInformationFrameAndFonts) {
    // "x" is no picture and no prepared photos are passed, yet both attachments still get their
    // page, which the count of six below relies on.
    Json doc = completeSurvey("x");
    // The header names the questionnaire in use, not the one stored.
    doc["catalogVersion"] = "alt-0";
    const std::string pdf = build(doc);
    EXPECT_EQ(pdfInfoValue(pdf, "Title"), "Vantero | Vor-Ort-Aufnahme");
    EXPECT_EQ(pdfInfoValue(pdf, "Subject"), "Besichtigung · Fragenkatalog test-1");
    EXPECT_EQ(pdfInfoValue(pdf, "Author"), "Vantero");
    EXPECT_EQ(pdfInfoValue(pdf, "Page size"), "595.276 x 841.89 pts (A4)");
    // Start, Dach (one sheet), Abschluss, closing page, two files.
    const int pages = pageCount(pdf);
    EXPECT_EQ(pages, 6);
    for (int page = 1; page <= pages; ++page) {
        const std::string text = pdfPageText(pdf, page);
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // prefix test: the header must come first in the text of each page.
        EXPECT_EQ(text.rfind("VANTERO VOR-ORT Katalog test-1 ", 0), 0u) << text;
        EXPECT_TRUE(contains(withoutBlanks(text),
                             withoutBlanks("Haus Berger · 04.03.2026 " + std::to_string(page) + " / " + std::to_string(pages))))
            << text;
        EXPECT_FALSE(contains(text, "alt-0"));
    }
    const std::string fonts = pdfTool(pdf, "pdffonts {}");
    for (const char* font : {"NotoSans-Regular", "NotoSans-Bold"}) {
        const std::size_t at = fonts.find(font);
        ASSERT_NE(at, std::string::npos) << fonts;
        // Embedded as a subset ("ABCDEF+" in front of the name).
        EXPECT_EQ(fonts[at - 1], '+') << fonts;
        // Takes the rest of the row from the font name on. In the pdffonts table the first two
        // yes/no columns there stand for embedded and subset.
        const std::string line = fonts.substr(at, fonts.find('\n', at) - at);
        EXPECT_TRUE(contains(line, "yes yes")) << line;
    }
}

// Every case fills the first section alone and reads page 1. Where a phrase runs on into the next
// label, such as "Zugang", it also shows that no status line or note was slipped in between.
TEST(SurveyPdf, AnswersArePrintedByStatusSourceAndKind) {
    struct Case {
        const char* name;
        Json answers;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"required fields without answer show the open status; optional ones are left out",
         Json::object(),
         {"i Projekt Offen Zugang geklärt Offen Skizze"},
         {"Zähler", "Notiz"}},
        {"recorded without value: Keine Angabe, and the status line for a known source",
         Json::object({{"p01_projekt", answer("", "recorded", "measured")}}),
         {"Projekt Keine Angabe Erfasst · Quelle: Gemessen Zugang"},
         {}},
        {"recorded without value and source unknown: no status line",
         Json::object({{"p01_projekt", answer("", "recorded", "unknown")}}),
         {"Projekt Keine Angabe Zugang geklärt"},
         {"Quelle"}},
        {"an empty check prints its status label",
         Json::object({{"p01_zugang", answer("", "recorded", "unknown")}}),
         {"Zugang geklärt Erfasst"},
         {"Keine Angabe"}},
        {"a value with source unknown has the status line without source",
         Json::object({{"p01_projekt", answer("Haus am See", "open", "unknown")}}),
         {"Projekt Haus am See Offen Zugang"},
         {"Quelle"}},
        {"an optional answer is printed with its note",
         Json::object({{"p01_zaehler", answer("4711", "recorded", "measured", "am Zählerplatz abgelesen")}}),
         {"Zähler 4711 Erfasst · Quelle: Gemessen am Zählerplatz abgelesen"},
         {}},
        {"not accessible without value prints that status",
         Json::object({{"p01_zaehler", answer("", "inaccessible", "unknown")}}),
         {"Zähler Nicht zugänglich Zugang"},
         {"Keine Angabe"}},
    };
    for (const Case& c : cases) {
        Json doc = newSurvey();
        doc["answers"] = c.answers;
        // Gives the page a sketch heading after the last field, which closes the phrase of the
        // first case. Sketch keys are the section id, a slash and the roof id, which is empty for
        // a section that is not repeated per roof.
        doc["sketches"]["start/"] = parseJson(R"([{"tool": "line", "points": [[0.1, 0.1], [0.9, 0.9]]}])");
        const std::string page = pdfPageText(build(doc), 1);
        for (const std::string& part : c.present) EXPECT_TRUE(contains(page, part)) << c.name << "\n" << page;
        for (const std::string& part : c.absent) EXPECT_FALSE(contains(page, part)) << c.name << "\n" << page;
    }
}

TEST(SurveyPdf, NumbersCarryTheUnitOfTheirField) {
    // Works on its own copy of the template, so the units set here do not reach other tests.
    SurveyTemplate withUnits = smallTemplate();
    Json& options = withUnits.data["fieldOptions"];
    options["p03_neigung"]["unit"] = "°";
    options["p03_laenge"]["unit"] = "m";
    options["p03_flaeche"]["unit"] = "kWh";
    struct Case {
        const char* name;
        const char* field;
        const char* value;
        const char* shown;
    } cases[] = {
        {"whole angle", "p03_neigung", "35", "Neigung 35 °"},
        {"decimal comma kept", "p03_laenge", "10,5", "Länge 10,5 m"},
        {"decimal point read as comma", "p03_laenge", "10.25", "Länge 10,25 m"},
        {"thousands grouped", "p03_flaeche", "4500", "Fläche 4.500 kWh"},
        {"unit already typed", "p03_laenge", "ca. 12 m", "Länge ca. 12 m Erfasst"},
        {"text without unit gets it", "p03_laenge", "ca. 12", "Länge ca. 12 m Erfasst"},
    };
    for (const Case& c : cases) {
        Json doc = newSurvey();
        // Left unnamed so that the case's own answer is the one answer on the sheet.
        doc["roofs"].push_back(roof("r1", ""));
        doc["roofs"][0]["answers"][c.field] = answer(c.value);
        // Page 1 is the start section, so the single roof sheet is page 2.
        const std::string page = pdfPageText(assembleSurveyPdf(withUnits, doc, {}), 2);
        EXPECT_TRUE(contains(page, c.shown)) << c.name << "\n" << page;
    }
}

TEST(SurveyPdf, OneSequencePerRoofSheetUsageNeverPrinted) {
    // Page counts follow from the roofs: start, closing section and closing page make 3 without a
    // roof, and each roof sheet adds one here, giving 5 for two.
    Json doc = newSurvey();
    const std::string none = build(doc);
    // Start, Abschluss and the closing page; no roof page at all.
    ASSERT_EQ(pageCount(none), 3);
    EXPECT_TRUE(contains(pdfPageText(none, 1), "Katalog test-1 Start i"));
    EXPECT_TRUE(contains(pdfPageText(none, 2), "Katalog test-1 Abschluss i"));
    EXPECT_TRUE(contains(pdfPageText(none, 3), "Katalog test-1 Offene Punkte und Übergabe"));

    doc["roofs"].push_back(roof("r1", "Süddach"));
    doc["roofs"].push_back(roof("r2", ""));
    // This sheet has a pitch but no name, so its heading is the bare section title and its name
    // field is listed as open.
    doc["roofs"][1]["answers"]["p03_neigung"] = answer("1,5");
    // Belongs to r2 alone; the checks below expect the sketch on page 3 and none on page 2, which
    // would fail if sketches were looked up by section without the roof.
    doc["sketches"]["roof/r2"] = parseJson(R"([{"tool": "arrow", "points": [[0.1, 0.5], [0.9, 0.5]]}])");
    doc["sketches"]["closing/"] = Json::array();
    const std::string pdf = build(doc);
    ASSERT_EQ(pageCount(pdf), 5);
    EXPECT_TRUE(contains(pdfPageText(pdf, 1), "Katalog test-1 Start i Projekt"));
    EXPECT_TRUE(contains(pdfPageText(pdf, 2), "Katalog test-1 Dach · Süddach i Fläche Süddach Erfasst · Quelle: Gemessen Länge Offen"));
    const std::string bare = pdfPageText(pdf, 3);
    EXPECT_TRUE(contains(bare, "Katalog test-1 Dach i Fläche Offen Neigung 1,5")) << bare;
    EXPECT_TRUE(contains(bare, "Skizze · Dach")) << bare;
    EXPECT_FALSE(contains(pdfPageText(pdf, 2), "Skizze"));
    // A section without fields still has its page; its empty sketch is left out.
    EXPECT_TRUE(contains(pdfPageText(pdf, 4), "Katalog test-1 Abschluss i Neue Besichtigung"));
    EXPECT_FALSE(contains(pdfPageText(pdf, 4), "Skizze"));
    EXPECT_TRUE(contains(pdfPageText(pdf, 5), "Offene Punkte und Übergabe"));
    // The template does have a usage section with this field, so both texts are searched in the
    // whole document and not on a single page.
    const std::string all = pdfPlainText(pdf);
    EXPECT_FALSE(contains(all, "Nutzung"));
    EXPECT_FALSE(contains(all, "Wird nicht geprüft"));
}

TEST(SurveyPdf, ClosingPageWithOpenPointsAndOfficeQueries) {
    Json doc = newSurvey();
    doc["roofs"].push_back(roof("r1", "Süddach"));
    doc["roofs"].push_back(roof("r2", ""));
    // The key is the roof id, a slash and the field id, with nothing before the slash for a field
    // outside the roofs. The reason takes the place of the default sentence for an open field, the
    // owner follows it, and the empty due date prints nothing.
    doc["exceptions"]["/p01_zugang"] = Json::object({{"reason", "Dach nass"}, {"owner", "Büro"}, {"due", ""}});
    // The two queries cover both ends of the heading line. The first names status, field, roof and
    // author; the second targets a whole section on an unnamed roof without an author, so its
    // heading shrinks to "Erledigt · Dach".
    doc["team"]["officeNotes"] = parseJson(R"([
      {"id": "q1", "field": "p03_neigung", "roofId": "r1", "text": "Neigung nachmessen?", "author": "Anna", "date": "", "resolved": false},
      {"id": "q2", "field": "roof", "roofId": "r2", "text": "Dach erledigt.", "author": "", "date": "", "resolved": true}
    ])");
    const std::string pdf = build(doc, {}, "survey-closing.pdf");
    // Without attachments the closing page is the last one.
    const std::string page = pdfPageText(pdf, pageCount(pdf));
    EXPECT_TRUE(contains(page, "Offene Punkte und Übergabe Aufnahmestatus: In Bearbeitung Dateinachweis: " +
                                   surveyDocumentHash(doc) +
                                   " Diese Aufnahme dokumentiert Kundenwünsche und Beobachtungen. Sie bestätigt keine "
                                   "technische Eignung, Tragfähigkeit oder elektrische Sicherheit. Projekt Noch zu "
                                   "ergänzen oder zu begründen. Zugang geklärt Dach nass · Zuständig: Büro Länge"))
        << page;
    EXPECT_TRUE(contains(page, "Bürorückfragen Offen · Neigung · Süddach · Anna Neigung nachmessen? Erledigt · Dach "
                               "Dach erledigt."))
        << page;
    // The sentence about a complete survey must not appear while required fields are unanswered.
    EXPECT_FALSE(contains(page, "Die Abschlusskontrolle"));
    // The XML output of pdftohtml includes the bookmarks, so this shows that the heading is also
    // an outline entry.
    const std::string outline = pdfTool(pdf, "pdftohtml -xml -stdout -i {}");
    EXPECT_TRUE(contains(outline, ">Bürorückfragen</item>")) << outline.substr(0, 400);
}

TEST(SurveyPdf, ReadySurveyWithoutIssuesEndsWithTheCheckSentence) {
    const std::string photo = quadrantJpeg(64, 48);
    Json doc = completeSurvey(photo);
    doc["status"] = "ready";
    doc["team"]["officeNotes"] = parseJson(
        R"([{"id": "q1", "field": "p01_projekt", "roofId": "", "text": "Name geklärt.", "author": "", "date": "", "resolved": true}])");
    const std::string pdf = build(doc, prepared({photo}), "survey-ready.pdf");
    // The two attachments each take a page after the closing page, hence minus 2.
    const int closing = pageCount(pdf) - 2;
    const std::string page = pdfPageText(pdf, closing);
    EXPECT_TRUE(contains(page, "Aufnahmestatus: Besichtigung abgeschlossen")) << page;
    // The phrase runs from the last office query through the check sentence into the footer, so
    // any further open point printed in between would break it.
    const std::string end = "Erledigt · Projekt Name geklärt. Die Abschlusskontrolle enthält keine unerledigten "
                            "Pflichtangaben. Haus Berger · 04.03.2026 " +
                            std::to_string(closing) + " / " + std::to_string(pageCount(pdf));
    EXPECT_TRUE(contains(withoutBlanks(page), withoutBlanks(end))) << page;
    // Without office queries there is no such heading.
    doc["team"]["officeNotes"] = Json::array();
    // Searches the whole document after the queries are emptied, so the heading may not turn up on
    // another page either.
    EXPECT_FALSE(contains(pdfPlainText(build(doc, prepared({photo}))), "Bürorückfragen"));
}

TEST(SurveyPdf, FilePagesForPhotosAndOtherOriginals) {
    const std::string photo = quadrantJpeg(64, 48);
    Json doc = newSurvey();
    doc["roofs"].push_back(roof("r1", "Süddach"));
    doc["roofs"].push_back(roof("r2", ""));
    struct File {
        std::string id, bytes, mime, roofId, caption;
        Json annotations;
    } files[] = {
        {"foto", photo, "image/jpeg", "r1", "Blick von Süden", parseJson(R"([{"tool": "line", "points": [[0, 0], [1, 1]]}])")},
        {"kaputt", "kein Bild", "image/jpeg", "r2", "", Json::array()},
        {"heic", "heic-bytes", "image/heic", "", "", Json::array()},
        {"notiz", "RIFF-wav", "audio/wav", "", "", Json::array()},
        {"plan", "%PDF-1.4", "application/pdf", "", "", Json::array()},
    };
    for (const File& f : files) {
        Json entry = mediaEntry(f.id, f.bytes, "", f.roofId, f.mime);
        entry["caption"] = f.caption;
        entry["annotations"] = f.annotations;
        doc["media"].push_back(entry);
    }
    // The undecodable bytes are passed in as well, so the document sees an entry without a photo
    // for them, as after a failed preparation.
    const std::string pdf = build(doc, prepared({photo, "kein Bild"}), "survey-files.pdf");
    // Five attachments close the document in the order they were added, so the first is four pages
    // before the last.
    const int first = pageCount(pdf) - 4;
    const std::string marked = pdfPageText(pdf, first);
    EXPECT_TRUE(contains(marked, "Anlage · foto.jpg Bereich: media · Süddach Markierte Ansicht. Unverändertes Original in "
                                 "der Übergabedatei. Blick von Süden Original SHA-256: " +
                                     sha256Hex(photo)))
        << marked;
    // An image without a usable photo says that the preview is unavailable, while the other types
    // below name their MIME type. Both still print the hash of the original.
    EXPECT_TRUE(contains(pdfPageText(pdf, first + 1),
                         "Anlage · kaputt.jpg Bereich: media Vorschau nicht verfügbar. Original ist in der "
                         "Übergabedatei enthalten. Original SHA-256: " +
                             sha256Hex("kein Bild")));
    const char* mimes[] = {"image/heic", "audio/wav", "application/pdf"};
    const char* originals[] = {"heic-bytes", "RIFF-wav", "%PDF-1.4"};
    for (int k = 0; k < 3; ++k) {
        const std::string page = pdfPageText(pdf, first + 2 + k);
        EXPECT_TRUE(contains(page, std::string("Bereich: media Originaldatei in der digitalen Übergabe enthalten (") +
                                       mimes[k] + "). Original SHA-256: " + sha256Hex(originals[k])))
            << page;
    }
    // Only the photo is embedded, as prepared.
    const std::string images = pdfTool(pdf, "pdfimages -list {}");
    // These are the columns width, height, colour, components, bits and encoding. At 64 wide the
    // photo is below the limit and keeps its size.
    EXPECT_TRUE(contains(images, "   64    48  rgb     3   8  jpeg")) << images;
}

// pdfimages gives the embedded pixels and their resolution on the page:
// 1400 px over 480 pt is 210 ppi; 1400 px over 322.4 pt is 313 ppi.
TEST(SurveyPdf, PhotosAreShownAt480Or430Points) {
    const std::string landscape = quadrantJpeg(4000, 3000);
    const std::string portrait = quadrantJpeg(3000, 4000);
    Json doc = newSurvey();
    doc["media"].push_back(mediaEntry("quer", landscape));
    doc["media"].push_back(mediaEntry("hoch", portrait));
    const std::string images = pdfTool(build(doc, prepared({landscape, portrait})), "pdfimages -list {}");
    EXPECT_TRUE(contains(images, " 1400  1050  rgb     3   8  jpeg ")) << images;
    EXPECT_TRUE(contains(images, " 1400  1867  rgb     3   8  jpeg ")) << images;
    EXPECT_TRUE(contains(images, "  210   210 ")) << images;
    EXPECT_TRUE(contains(images, "  313   313 ")) << images;
}

TEST(SurveyPdf, LongTextsAreSplitSoTheLayoutCanBreakThem) {
    Json doc = newSurvey();
    std::string value;
    // The words with their blanks come to 60 + 630 + 4000 = 4690 characters, so the cut at 6000
    // below keeps them all and "Wort599" is the true end of the answer.
    for (int i = 0; i < 600; ++i) value += "Wort" + std::to_string(i) + " ";
    doc["answers"]["p01_notiz"] = answer(value.substr(0, 6000), "recorded", "customer");
    const std::string pdf = build(doc);
    // An empty survey has 3 pages, so a fourth shows that the long answer went on to another page.
    // Finding the last word then shows that its end was not lost.
    EXPECT_GE(pageCount(pdf), 4);
    EXPECT_TRUE(contains(pdfPlainText(pdf), "Wort599"));
}

// Runs the asynchronous build against a real store in a temporary directory. The worker serves the
// session, while a second, direct connection to the same store lets a test save or tamper without
// going through it. Callbacks arrive while the test pumps the dispatcher, which is what makes the
// order of events controllable.
class SurveyPdfSessionTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the stores that have files open in it.
    test::TempDir dir;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<SurveyStoreWorker> worker =
        std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("demo"), dir.path());
    SurveyStore direct = openSurveyStore(surveyStoreKey("demo"), dir.path());
    std::string photo = quadrantJpeg(1600, 1200, 6);
    // Exactly 10 bytes long; the SQL of the failure test picks this file out by that length.
    std::string voice = "RIFF-voice";

    // A stored survey with a marked photo (twice) and a voice note.
    SurveySession storedSession() {
        Json doc = newSurvey();
        doc["answers"]["p01_projekt"] = answer("Haus Berger");
        Json marked = mediaEntry("m1", photo);
        marked["annotations"] = parseJson(R"([{"tool": "arrow", "points": [[0.2, 0.2], [0.5, 0.6]]}])");
        doc["media"].push_back(marked);
        doc["media"].push_back(mediaEntry("m2", photo));
        doc["media"].push_back(mediaEntry("m3", voice, "", "", "audio/wav"));
        // Files are stored by hash, so the photo is written once although two entries refer to it.
        saveSurvey(direct, StoredSurvey(doc), {{sha256Hex(photo), photo}, {sha256Hex(voice), voice}});
        // Reads the survey back instead of reusing doc, so that the session starts from the
        // revision the store holds.
        return SurveySession(worker, smallTemplate(), *readStoredSurvey(direct, doc["id"].get<std::string>()));
    }

    // Filled by the callbacks through a reference, so it must live until the build has ended. The
    // counter is there to catch a second completion, which the other members would hide by being
    // overwritten.
    struct Outcome {
        int calls = 0;
        std::string pdf;
        std::string error;
        std::vector<std::string> progress;
    };
    // The returned handle is needed for cancelling or asking whether the build has finished; a
    // test that drops it still gets its completion call.
    SurveyPdfBuild start(SurveySession& session, Outcome& out) {
        return buildSurveyPdf(
            session,
            [&out](std::string pdf, std::exception_ptr error) {
                ++out.calls;
                out.pdf = std::move(pdf);
                out.error = messageOf(error);
            },
            [&out](const std::string& label) { out.progress.push_back(label); });
    }
    // ASSERT leaves just this function when it fails, so the calling test goes on after reporting
    // the failure.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(direct.connection(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); }
};

TEST_F(SurveyPdfSessionTest, BuildsFromACopyTakenAfterTheSave) {
    SurveySession session = storedSession();
    session.document()["answers"]["p01_projekt"] = answer("Haus Berger-Lenz");
    // Queued before the build starts, so the document has to include this edit although it was not
    // yet stored.
    queueSurveySave(session);
    Outcome out;
    SurveyPdfBuild build = start(session, out);
    // Waits for the first progress report, by which time the build has its copy. The second
    // condition ends the wait if the build fails early, instead of leaving it to run on.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !out.progress.empty() || out.calls > 0; }));
    // Typed while the photos are prepared: not part of this document.
    session.document()["answers"]["p01_projekt"] = answer("Später getippt");
    ASSERT_TRUE(dispatcher->runUntil([&] { return out.calls > 0; }));
    // Delivers whatever is still queued, so that a second completion would show up in the count
    // below.
    dispatcher->runPending();
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(build.finished());
    // One photo however often it is attached.
    EXPECT_EQ(out.progress, (std::vector<std::string>{"Fotos werden vorbereitet: 1 von 1"}));
    const std::string text = pdfPlainText(out.pdf);
    EXPECT_TRUE(contains(text, "Haus Berger-Lenz"));
    EXPECT_FALSE(contains(text, "Später getippt"));
    EXPECT_TRUE(contains(text, "Originaldatei in der digitalen Übergabe enthalten (audio/wav)."));
    // The EXIF-6 photo stored 1600 × 1200 is embedded upright, 1200 × 1600.
    const std::string images = pdfTool(out.pdf, "pdfimages -list {}", "survey-session.pdf");
    EXPECT_TRUE(contains(images, " 1200  1600  rgb ")) << images;
}

TEST_F(SurveyPdfSessionTest, StoreOrSaveFailuresStopTheBuild) {
    struct Case {
        const char* name;
        const char* sql;
        const char* error;
    } cases[] = {
        {"missing original", "DELETE FROM files WHERE length(value) = 10", "Originaldatei fehlt im lokalen Speicher."},
        {"damaged original", "UPDATE files SET value = X'00' WHERE length(value) = 10", "Originaldatei ist beschädigt."},
    };
    // The tampering comes after the survey is stored and before the build reads it. Deleting the
    // row makes the original missing; a single zero byte no longer matches the hash it is stored
    // under. In both cases no progress is reported, so the failure comes before any photo is
    // prepared.
    for (const Case& c : cases) {
        SurveySession session = storedSession();
        exec(c.sql);
        Outcome out;
        start(session, out);
        ASSERT_TRUE(dispatcher->runUntil([&] { return out.calls > 0; })) << c.name;
        dispatcher->runPending();
        EXPECT_EQ(out.calls, 1) << c.name;
        EXPECT_EQ(out.error, c.error) << c.name;
        EXPECT_TRUE(out.pdf.empty()) << c.name;
        EXPECT_TRUE(out.progress.empty()) << c.name;
    }

    // A save refused for its revision: no document, the save's error.
    SurveySession session = storedSession();
    // Both copies start from the same revision. Saving this one directly moves the store on, so
    // the save queued by the session afterwards is based on an outdated revision and is refused.
    Json other = session.stored().document;
    other["answers"]["p01_projekt"] = answer("anderes Fenster");
    saveSurvey(direct, StoredSurvey(other, session.stored().localRevision));
    queueSurveySave(session);
    Outcome out;
    start(session, out);
    ASSERT_TRUE(dispatcher->runUntil([&] { return out.calls > 0; }));
    // Checks the prefix alone, since the reason after it is worded by the save.
    EXPECT_EQ(out.error.rfind("Nicht gespeichert: ", 0), 0u) << out.error;
    EXPECT_TRUE(out.pdf.empty());
}

TEST_F(SurveyPdfSessionTest, CancelEndsTheBuildOnce) {
    // Cancels at two moments: right after the start, and once photo preparation has reported
    // progress.
    for (const bool whilePreparing : {false, true}) {
        SurveySession session = storedSession();
        Outcome out;
        SurveyPdfBuild build = start(session, out);
        if (whilePreparing) {
            ASSERT_TRUE(dispatcher->runUntil([&] { return !out.progress.empty() || out.calls > 0; }));
        }
        cancelSurveyPdf(build);
        // Checked without pumping the dispatcher, so cancelling must complete the build within the
        // call itself.
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.error, "Vorgang abgebrochen.");
        // Whatever was still under way on the store thread arrives and is dropped.
        bool settled = false;
        // An empty job put behind the earlier ones on the same worker. Once its answer is in,
        // results of the cancelled build have had their chance to arrive, so the unchanged count
        // is meaningful.
        runOnSurveyStore<int>(*worker, [](SurveyStore&) { return 0; }, [&](int, std::exception_ptr) { settled = true; });
        ASSERT_TRUE(dispatcher->runUntil([&] { return settled; }));
        dispatcher->runPending();
        EXPECT_EQ(out.calls, 1);
        EXPECT_TRUE(out.pdf.empty());
        // Cancelling a build that has already ended must do nothing, not report a second time.
        cancelSurveyPdf(build);
        EXPECT_EQ(out.calls, 1);
    }
}

}  // namespace
}  // namespace vantero
