/*
 * Builds the survey guide as a PDF and reads it back to compare its properties, page texts and
 * outline with the questionnaire. A small questionnaire allows exact page texts; for the installed
 * one only statements that hold whatever its content are checked, such as the page numbering.
 */
#include <gtest/gtest.h>

#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_guide_pdf.hpp"
#include "survey_pdf_fixture.hpp"

namespace vantero {
namespace {

using namespace survey_test;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

SurveyTemplate guideTemplate() {
    // The three sections give three kinds of page: one with fields, a choice, a check and a
    // callout, one for "usage", and one without any blocks.
    return surveyTemplateFromText(R"({
      "version": "g-7",
      "sections": [
        {"id": "start", "title": "Start", "intro": "Einleitung Start.", "blocks": [
          {"kind": "fields_row", "args": [[["projekt", "Projekt"]]]},
          {"kind": "choice", "args": ["art", "Gebäudeart", ["Einfamilienhaus", "Gewerbe", "Sonstiges"]]},
          {"kind": "checks", "args": [[["zugang", "Zugang geklärt"]]]},
          {"kind": "callout", "args": ["Sicherheit", "Nur mit Sicherung aufs Dach."]}]},
        {"id": "usage", "title": "Hinweise zur Nutzung", "intro": "So geht es.", "blocks": [
          {"kind": "callout", "args": ["Quellen", "Quelle immer angeben."]},
          {"kind": "box", "args": ["notiz", "Bemerkung"]}]},
        {"id": "leer", "title": "Ohne Felder", "intro": "Nur eine Einleitung.", "blocks": []}
      ],
      "fieldOptions": {},
      "photoMotifs": [],
      "statuses": {"recorded": "Erfasst", "open": "Offen", "inaccessible": "Nicht zugänglich", "notApplicable": "Entfällt"},
      "evidence": {"unknown": "Unbekannt"},
      "references": [["VDE-AR-N 4105", "Erzeugungsanlagen am Niederspannungsnetz", "VDE", "2018-11"]]
    })");
}

TEST(SurveyGuidePdf, EverySectionWithItsFieldsRulesAndReferences) {
    const std::string pdf = buildSurveyGuidePdf(guideTemplate());
    pdfTool(pdf, "true", "survey-guide-small.pdf");
    EXPECT_EQ(pdfInfoValue(pdf, "Title"), "Besichtigungsleitfaden für PV und Speicher");
    EXPECT_EQ(pdfInfoValue(pdf, "Subject"), "Fragenkatalog g-7");
    EXPECT_EQ(pdfInfoValue(pdf, "Author"), "Vantero");
    // Stops the test on a different page count, since the texts of pages 1 to 3 are read next.
    ASSERT_EQ(pdfInfoValue(pdf, "Pages"), "3");
    // The callout is printed ahead of the fields although it is the last block of its section. The
    // choice lists its options separated by slashes, and the check lists three states to tick.
    EXPECT_EQ(pdfPageText(pdf, 1),
              "VANTERO VOR-ORT Start Einleitung Start. Sicherheit: Nur mit Sicherung aufs Dach. Projekt Gebäudeart "
              "Einfamilienhaus / Gewerbe / Sonstiges Zugang geklärt Erfasst / Offen / Nicht zutreffend Katalog g-7 · "
              "1 / 3");
    // The "usage" page also carries the general rules and the reference list. The four values of
    // the reference entry appear in their order in the questionnaire.
    EXPECT_EQ(pdfPageText(pdf, 2),
              "VANTERO VOR-ORT Hinweise zur Nutzung So geht es. Quellen: Quelle immer angeben. Bemerkung Nur sicher "
              "zugängliche Bereiche besichtigen. Gemessene Werte, Unterlagen, Bildableitungen und Kundenauskünfte "
              "unterscheiden. Leere Angaben bleiben offen. Die Aufnahme bestätigt keine technische Eignung. "
              "VDE-AR-N 4105 · Erzeugungsanlagen am Niederspannungsnetz VDE 2018-11 Katalog g-7 · 2 / 3");
    // A section without blocks still gets a page of its own.
    EXPECT_EQ(pdfPageText(pdf, 3), "VANTERO VOR-ORT Ohne Felder Nur eine Einleitung. Katalog g-7 · 3 / 3");
    // In XML mode pdftohtml writes the bookmarks as item elements. Searching with the closing tag
    // finds a title in the outline and not merely in the page text.
    const std::string outline = pdfTool(pdf, "pdftohtml -xml -stdout -i {}");
    for (const char* title : {">Start</item>", ">Hinweise zur Nutzung</item>", ">Ohne Felder</item>"})
        EXPECT_TRUE(contains(outline, title)) << title;
}

TEST(SurveyGuidePdf, InstalledQuestionnaireNumbersPagesOverTheWholeGuide) {
    const SurveyTemplate installed = loadSurveyTemplate();
    const std::string pdf = buildSurveyGuidePdf(installed);
    pdfTool(pdf, "true", "survey-guide.pdf");
    const int pages = std::stoi(pdfInfoValue(pdf, "Pages"));
    // Each section takes at least one page, and a long one may run on, so the section count is
    // only a lower limit.
    EXPECT_GE(pages, static_cast<int>(templateSections(installed).size()));
    const std::string version = templateVersion(installed);
    for (int page = 1; page <= pages; ++page) {
        const std::string text = pdfPageText(pdf, page);
        // The footer must count through the whole guide: the total is that of the document, not of
        // the section.
        EXPECT_TRUE(contains(text, "Katalog " + version + " · " + std::to_string(page) + " / " + std::to_string(pages)))
            << text;
    }
    const std::string all = pdfPlainText(pdf);
    // The rules stand once, in "usage".
    EXPECT_EQ(all.find("Nur sicher zugängliche Bereiche"), all.rfind("Nur sicher zugängliche Bereiche"));
    EXPECT_TRUE(contains(all, "VDE-AR-N 4105"));
}

}  // namespace
}  // namespace vantero
