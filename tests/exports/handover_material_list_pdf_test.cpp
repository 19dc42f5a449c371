// The printable "Übergabe-Stückliste": its own frame, the project rows,
// positions, position notes, logo and a list that flows over pages.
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
using export_fixtures::reseal;
using namespace technical_pdf_fixtures;
using testing_support::sentenceOf;

// Pages are numbered from 1 and joined in order, so a position in the result also tells which text
// comes first in the document.
std::string allText(const std::string& pdf) {
    std::string text;
    for (int page = 1; page <= pageCount(pdf); ++page) text += pageText(pdf, page);
    return text;
}

// n positions; only the third carries notes.
Json listOf(int n) {
    Json list = materialList();
    // Copied before the list is emptied, as a template that keeps every field a valid item needs.
    const Json item = list["items"][0];
    list["items"] = Json::array();
    for (int k = 0; k < n; ++k) {
        Json copy = item;
        copy["positionId"] = "p" + std::to_string(k);
        copy["name"] = "Artikel " + std::to_string(k + 1);
        // Index 2 is the third item. Index 4 gets blanks only, to show that they do not count as a
        // note. With n = 2 neither index is reached and no item has notes.
        copy["notes"] = k == 2 ? "Nur mit Klemmen montieren" : k == 4 ? "   " : "";
        list["items"].push_back(copy);
    }
    list["summary"] = Json::object({{"positions", n}, {"automaticPositions", n}, {"manualPositions", 0},
                                    {"openQuantities", 0}});
    // Comes last, after both the items and the summary have been replaced, so that the seal covers
    // the finished list.
    reseal(list);
    return list;
}

TEST(HandoverMaterialListPdf, FirstPageRowsAndPositions) {
    // A named object, so that it lasts until the end of the test: the times expected below are
    // Berlin times.
    const BerlinTime berlin;
    const Json list = materialList();
    const std::string pdf = buildHandoverMaterialListPdf(list, project(), fonts());
    // The title and subject are document properties and not page text, so they are read with
    // pdfinfo. The run of blanks in the expected strings is its column padding.
    const std::string info = testing_support::popplerOutput(pdf, "pdfinfo {}");
    EXPECT_TRUE(contains(info, "Title:           Vantero - Übergabe-Stückliste")) << info;
    EXPECT_TRUE(contains(info, "Subject:         Technische Stückliste ohne Preise und Angebotslogik")) << info;
    const std::string text = pageText(pdf, 1);
    for (const char* part : {"Sonnenbau GmbH · Übergabe-Stückliste", "2025-041", "VANTERO", "Projektkennung",
                             "Technische Materialübersicht", "Gespeicherter Stand", "01.03.2025, 11:00 Uhr · Nr. 12",
                             "Diese Stückliste enthält keine Preise und ist kein Angebot.", "Positionen", "aus Planung",
                             "manuell ergänzt", "Mengen offen", "Hersteller / Artikel", "Menge / Einheit", "Sonnwerk",
                             "SW 430 Glas-Glas", "SW-430", "Planung", "Manuell", "Kabelkanal", "offen",
                             "Positionshinweise", "Länge vor Ort messen",
                             "ÜBERGABE-STÜCKLISTE · KEINE PREISE · 02.03.2025, 09:30 Uhr"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    EXPECT_TRUE(showsPageNumber(text, 1, 1));
    // Only the first 12 characters of the fingerprint are printed. The value is taken from the
    // list, so the test holds when the fixture data changes.
    const std::string exportRow = "02.03.2025, 09:30 Uhr · Datenstand " + list["fingerprint"].get<std::string>().substr(0, 12);
    EXPECT_TRUE(contains(text, exportRow)) << text;
    // "Export" is the last row of the project table.
    EXPECT_LT(text.find("Gespeicherter Stand"), text.find(exportRow));
    // Together with the line above this fixes the order: stored state, export row, then the
    // sentence about prices.
    EXPECT_LT(text.find(exportRow), text.find("Diese Stückliste enthält"));
    // An empty manufacturer gives the name alone, an open quantity "Menge offen" without a unit.
    const std::size_t row = text.find("Kabelkanal");
    // Cuts out the part of the line to the left of the article name, from the line break before
    // it. The next check takes the part to the right, up to the following line break.
    EXPECT_TRUE(contains(text.substr(text.rfind('\n', row), row - text.rfind('\n', row)), "Sonstiges"));
    EXPECT_TRUE(contains(text.substr(row, text.find('\n', row) - row), "Menge offen")) << text;
}

TEST(HandoverMaterialListPdf, NotesOnlyOfTheThirdItemAndNoRevision) {
    const BerlinTime berlin;
    Json list = listOf(5);
    // Without a revision the row for the stored state must vanish altogether and not appear empty.
    list["project"].erase("revision");
    reseal(list);
    const std::string text = allText(buildHandoverMaterialListPdf(list, project(), fonts()));
    EXPECT_FALSE(contains(text, "Gespeicherter Stand"));
    const std::size_t notes = text.find("Positionshinweise");
    ASSERT_NE(notes, std::string::npos) << text;
    // The article names also stand in the table of positions, so the search is limited to the text
    // from the notes heading on.
    const std::string after = text.substr(notes);
    EXPECT_TRUE(contains(after, "Nur mit Klemmen montieren"));
    const std::size_t at = after.find("Nur mit Klemmen montieren");
    // The part of the note's line in front of the note itself; + 1 and - 1 leave out the line
    // break.
    const std::string line = after.substr(after.rfind('\n', at) + 1, at - after.rfind('\n', at) - 1);
    // The first two visible characters are the number and a blank. It is the item's number in the
    // list, 3, and not 1 for the first note shown.
    EXPECT_EQ(line.substr(line.find_first_not_of(' '), 2), "3 ") << line;
    EXPECT_TRUE(contains(line, "Artikel 3")) << line;
    // One row only: blanks are no notes.
    EXPECT_FALSE(contains(after, "Artikel 5"));
    EXPECT_FALSE(contains(after, "Artikel 1 "));

    // Two items, neither with notes: the heading has to go too, not just its rows.
    list = listOf(2);
    EXPECT_FALSE(contains(allText(buildHandoverMaterialListPdf(list, project(), fonts())), "Positionshinweise"));
}

TEST(HandoverMaterialListPdf, LongListFlowsOverPages) {
    const BerlinTime berlin;
    const std::string pdf = buildHandoverMaterialListPdf(listOf(340), project(), fonts());
    const int pages = pageCount(pdf);
    // Stops here if the list is too short, so page 2 below is a real middle page.
    ASSERT_GT(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        // Title line, table head and page number must repeat on each page, including the total,
        // which is known only once the list has been laid out.
        const std::string text = pageText(pdf, page);
        EXPECT_TRUE(contains(text, "Sonnenbau GmbH · Übergabe-Stückliste")) << page;
        EXPECT_TRUE(contains(text, "Hersteller / Artikel")) << page;
        EXPECT_TRUE(showsPageNumber(text, page, pages)) << page;
    }
    // The last item stands on the last page, so the flow over the pages loses nothing at the end.
    EXPECT_TRUE(contains(pageText(pdf, pages), "Artikel 340"));
    // The large name belongs to the first page only; later pages carry just the running title
    // line.
    EXPECT_FALSE(contains(pageText(pdf, 2), "VANTERO"));
}

TEST(HandoverMaterialListPdf, LogoAndRefusals) {
    const BerlinTime berlin;
    Json owner = project();
    // The image is looked for in the finished PDF, since a build without failure would not prove
    // that the logo was drawn.
    owner["installer"]["logo"] = testing_support::dataUri("image/png", testing_support::pngBytes(280, 130));
    const std::string withLogo = buildHandoverMaterialListPdf(materialList(), owner, fonts());
    EXPECT_TRUE(contains(testing_support::popplerOutput(withLogo, "pdfimages -list {}"), "png")
                || contains(testing_support::popplerOutput(withLogo, "pdfimages -list {}"), "image"));

    // An image type that cannot be used refuses the whole document instead of leaving the logo out
    // quietly.
    owner["installer"]["logo"] = "data:image/bmp;base64,Qk0=";
    EXPECT_EQ(sentenceOf([&] { buildHandoverMaterialListPdf(materialList(), owner, fonts()); }), kLogoUnusable);
    Json broken = materialList();
    broken["format"] = "vantero.materials";
    EXPECT_EQ(sentenceOf([&] { buildHandoverMaterialListPdf(broken, project(), fonts()); }),
              "Stücklistenformat wird nicht unterstützt.");
    // Starts again from the fixture; otherwise the wrong format from above would be reported and
    // the invalid time never reached.
    broken = materialList();
    broken["generatedAt"] = "gestern";
    EXPECT_EQ(sentenceOf([&] { buildHandoverMaterialListPdf(broken, project(), fonts()); }), "Exportzeitpunkt ungültig.");
}

}  // namespace
}  // namespace vantero
