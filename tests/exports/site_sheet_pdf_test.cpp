// The "Aufmaß / Baustellenblatt": checks, site details, attachments and
// the refusal of broken inputs.
#include <gtest/gtest.h>

#include "export_fixtures.hpp"
#include "exports/document_builders.hpp"
#include "reports/page_frame.hpp"
#include "reports/report_fixture.hpp"
#include "support/format_failure.hpp"
#include "technical_pdf_fixtures.hpp"

namespace vantero {
namespace {

using export_fixtures::materialList;
using namespace technical_pdf_fixtures;
using testing_support::sentenceOf;

// The line of the text that holds the label.
std::string lineOf(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    // A marker text in place of an exception, so a missing label fails the check with a readable
    // message.
    if (at == std::string::npos) return "no line " + label;
    // On the first line rfind finds no newline and gives npos; adding 1 wraps it to 0, the start
    // of the text.
    const std::size_t start = text.rfind('\n', at) + 1;
    // Without a closing newline the second find gives npos, and the length computed from it still
    // reaches the end of the text.
    return text.substr(start, text.find('\n', at) - start);
}

TEST(SiteSheetPdf, ChecksDetailsAndAttachments) {
    // The sheet prints a local time, checked below as 09:30 Uhr, so the zone must not depend on
    // the machine. The object has to live until the PDFs are built.
    const BerlinTime berlin;
    Json section = handoff();
    // One of the five checks is set; the other four keep their default and must be printed as
    // "Offen".
    section["site"]["meterCabinetChecked"] = true;
    // The padding must be gone in print, and the phone text, made of spaces alone, has to end up
    // as an empty cell.
    section["site"]["contact"] = "  Herr Berg  ";
    section["site"]["phone"] = "   ";
    // Stored as null, which the hand-off rules let pass: an empty cell.
    section["site"]["meterNumber"] = nullptr;
    section["attachments"][0]["notes"] = "Foto Zählerschrank";
    const std::string pdf = buildSiteSheetPdf(materialList(), section, project(), fonts());
    const std::string info = testing_support::popplerOutput(pdf, "pdfinfo {}");
    EXPECT_TRUE(contains(info, "Title:           Vantero - Aufmaß- und Baustellenblatt")) << info;
    EXPECT_TRUE(contains(info, "Subject:         Technisches Aufmaß- und Baustellenblatt ohne Preise")) << info;

    std::string text;
    // Reads every page, because the attachments or the signature may land on a later one.
    for (int page = 1; page <= pageCount(pdf); ++page) text += pageText(pdf, page);
    EXPECT_TRUE(contains(lineOf(text, "Zählerschrank geprüft"), "Geprüft"));
    for (const char* open : {"Leitungswege abgestimmt", "Dachzugang und Gerüst geklärt", "Potentialausgleich geprüft",
                             "Erforderliche Fotos vollständig"}) {
        EXPECT_TRUE(contains(lineOf(text, open), "Offen")) << open;
    }
    EXPECT_TRUE(contains(lineOf(text, "Ansprechperson vor Ort"), "   Herr Berg")) << lineOf(text, "Ansprechperson");
    EXPECT_FALSE(contains(text, "Herr Berg  "));
    // The last character that is not a space must be the end of the label, which means the cell
    // beside it is empty. "Telefon" is 7 bytes long.
    EXPECT_EQ(lineOf(text, "Telefon").find_last_not_of(' ') + 1, lineOf(text, "Telefon").find("Telefon") + 7);
    // Positions count bytes, and in UTF-8 the umlaut takes two: the label has 12 letters but 13
    // bytes, so its length is taken from a string.
    EXPECT_EQ(lineOf(text, "Zählernummer").find_last_not_of(' ') + 1,
              lineOf(text, "Zählernummer").find("Zählernummer") + std::string("Zählernummer").size());
    const std::string sha = section["attachments"][0]["sha256"].get<std::string>();
    const std::string row = lineOf(text, "zaehler.pdf");
    EXPECT_TRUE(contains(row, "Datenblatt")) << row;
    // The checksum is shortened to twelve characters: twelve followed by a space must appear,
    // thirteen must not.
    EXPECT_TRUE(contains(row, sha.substr(0, 12) + " ")) << row;
    EXPECT_FALSE(contains(row, sha.substr(0, 13))) << row;
    EXPECT_TRUE(contains(row, "Foto Zählerschrank")) << row;
    for (const char* part : {"Aufmaß / Baustellenblatt", "Prüfstatus vor Ort", "Aufmaß und Baustellenangaben",
                             "Erfasst / handschriftlich ergänzen", "Zugeordnete Projektunterlagen", "Lindenweg 3 · Bonn",
                             "Erfasst durch", "Datum / Unterschrift", "Dieses Blatt dokumentiert technische Angaben.",
                             "AUFMASS- UND BAUSTELLENBLATT · KEINE PREISE · 02.03.2025, 09:30 Uhr"}) {
        EXPECT_TRUE(contains(text, part)) << part;
    }
    EXPECT_FALSE(contains(text, "Noch keine Datenblätter"));

    // With no attachments a sentence takes the place of the table and its "Prüfsumme" heading,
    // while the signature field and the closing note stay.
    section["attachments"] = Json::array();
    const std::string empty = buildSiteSheetPdf(materialList(), section, project(), fonts());
    std::string emptyText;
    for (int page = 1; page <= pageCount(empty); ++page) emptyText += pageText(empty, page);
    EXPECT_TRUE(contains(emptyText, "Noch keine Datenblätter, Fotos oder sonstigen Unterlagen zugeordnet."));
    EXPECT_TRUE(contains(emptyText, "Datum / Unterschrift"));
    EXPECT_TRUE(contains(emptyText, "Dieses Blatt dokumentiert technische Angaben."));
    EXPECT_FALSE(contains(emptyText, "Prüfsumme"));
}

TEST(SiteSheetPdf, BrokenInputsFailBeforeAnyPage) {
    struct Case {
        const char* name;
        // Breaks one of the three inputs in place, just before the build.
        std::function<void(Json& list, Json& section, Json& owner)> change;
        std::string sentence;
    };
    // The last case changes a quantity but not the fingerprint stored with the list, so the
    // builder has to compare the two to notice it.
    const Case cases[] = {
        {"section no map", [](Json&, Json& s, Json&) { s = Json::array(); }, "Projektübergabe ungültig."},
        {"unknown attachment kind", [](Json&, Json& s, Json&) { s["attachments"][0]["category"] = "rechnung"; },
         "Art der Projektunterlage ungültig."},
        {"check as text", [](Json&, Json& s, Json&) { s["site"]["meterCabinetChecked"] = "true"; },
         "Baustellenprüfung „Zählerschrank geprüft“ ungültig."},
        {"sealed list changed", [](Json& l, Json&, Json&) { l["items"][0]["quantity"] = 21; },
         "Datenfingerabdruck stimmt nicht mit der Stückliste überein."},
    };
    for (const Case& c : cases) {
        // New inputs for each case, so the change made below is the only thing that can cause the
        // refusal.
        Json list = materialList();
        Json section = handoff();
        Json owner = project();
        c.change(list, section, owner);
        // An input that is accepted gives an empty sentence, which matches none of the cases, so a
        // missing refusal fails too.
        EXPECT_EQ(sentenceOf([&] { buildSiteSheetPdf(list, section, owner, fonts()); }), c.sentence) << c.name;
    }
}

}  // namespace
}  // namespace vantero
