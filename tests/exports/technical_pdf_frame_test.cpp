// The shared frame of the technical documents: local export time, the
// "Projektkennung" QR code, footer page numbers over the whole document,
// embedded fonts, document information and a cancelled build.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "export_fixtures.hpp"
#include "exports/document_builders.hpp"
#include "exports/export_runner.hpp"
#include "exports/open_points.hpp"
#include "exports/project_identity_qr.hpp"
#include "document/figure_text.hpp"
#include "exports/technical_pdf_frame.hpp"
#include "reports/page_layout.hpp"
#include "reports/report_fixture.hpp"
#include "support/format_failure.hpp"
#include "technical_pdf_fixtures.hpp"

namespace vantero {
namespace {

using export_fixtures::materialList;
using namespace technical_pdf_fixtures;
using testing_support::popplerOutput;
using testing_support::sentenceOf;

// Checks the frame at three depths: text and payload helpers are compared with literal strings,
// single blocks are inspected or measured after layout, and finished PDFs are read back with the
// poppler tools. Tests that expect a local time construct BerlinTime before the call that formats
// it, because the text depends on the installed clock's offset and not on the machine's zone. The
// material list from the fixtures is the common input; a test that needs another export time
// changes its own copy. The last test sends a whole build message through the dispatching
// function, first uncancelled and then cancelled.
TEST(TechnicalPdfFrame, ExportTimeInBerlinLocalTime) {
    const BerlinTime berlin;
    struct Case {
        Json value;
        std::string text;
    };
    // The written offset is removed before Berlin's is added: 10:05+02:00 is 08:05 UTC and shows
    // as 09:05, 10:05-0130 is 11:35 UTC and shows as 12:35. The offset has to belong to the
    // converted instant, not to the clock's fixed "now" of 10 March, which is winter time;
    // otherwise the July row would be an hour short. The last row pins that a year below 1000 is
    // printed without its leading zero.
    const Case cases[] = {
        {"2025-03-07T09:05:00Z", "07.03.2025, 10:05 Uhr"},      // winter time
        {"2025-07-07T09:05:00.123Z", "07.07.2025, 11:05 Uhr"},  // summer time
        {"2025-03-30T00:59:00Z", "30.03.2025, 01:59 Uhr"},      // the minute before the change
        {"2025-03-30T01:00:00Z", "30.03.2025, 03:00 Uhr"},
        {"2024-12-31T23:30:00Z", "01.01.2025, 00:30 Uhr"},
        {"2025-03-07T10:05:00+02:00", "07.03.2025, 09:05 Uhr"},
        {"2025-03-07T10:05:00-0130", "07.03.2025, 12:35 Uhr"},
        {"2025-03-07T09:05", "07.03.2025, 09:05 Uhr"},  // no zone: local already
        {"0987-01-02T03:04:00", "02.01.987, 03:04 Uhr"},
    };
    for (const Case& c : cases) EXPECT_EQ(germanTimestampText(c.value), c.text) << writeJson(c.value);
    // Four ways to be unreadable: a plain word, a day the calendar does not have, a date without a
    // time, and a number that merely looks like a date.
    for (const Json& bad : {Json("gestern"), Json("2025-02-30T10:00:00Z"), Json("2025-03-07"), Json(20250307)}) {
        // rfind with position 0 is a starts-with test, so the fixed beginning of the sentence is
        // pinned and what follows the colon stays free.
        EXPECT_EQ(sentenceOf([&] { germanTimestampText(bad); }).rfind("Zeitpunkt ungültig (ISO-8601 erwartet): ", 0),
                  0u)
            << writeJson(bad);
    }
}

TEST(TechnicalPdfFrame, ProjectIdentityPayloadAndItsCode) {
    const Json list = materialList();
    const std::string payload = projectIdentityPayload(list);
    // The expected string is written out byte for byte, because the code is made from these bytes:
    // another key order or an added blank would change the printed pattern for the same project.
    EXPECT_EQ(payload, "{\"fingerprint\":\"" + list["fingerprint"].get<std::string>() +
                           "\",\"projectId\":\"p-17\",\"variantId\":\"p-17\"}");

    // Another key order and another export time: the same code.
    Json reordered = Json::object();
    for (const char* key : {"generatedAt", "fingerprint", "summary", "notice", "items", "project", "format",
                            "formatVersion"})
        reordered[key] = list[key];
    // projectIdentityPayload compares the fingerprint with the list, as the broken copy below
    // shows. That this copy passes with its old fingerprint means the export time takes no part in
    // that comparison.
    reordered["generatedAt"] = "2026-01-01T00:00:00.000Z";
    EXPECT_EQ(projectIdentityPayload(reordered), payload);

    const QrModules modules = encodeQrModules(payload);
    // 120 bytes need version 6 at level L (version 5 holds 106): 41 modules a side.
    EXPECT_EQ(payload.size(), 120u);
    // The 120 bytes are 64 for the fingerprint, 8 for the two ids and 48 of fixed JSON text. A
    // code of version v is 17 + 4·v modules wide, so version 6 gives 41; longer ids can push the
    // payload into a larger version.
    EXPECT_EQ(modules.width, 41);
    // The three finder patterns: a dark 7 × 7 ring around a 3 × 3 core.
    for (auto [ox, oy] : {std::pair{0, 0}, std::pair{34, 0}, std::pair{0, 34}}) {
        // The offset 34 is 41 − 7, which puts the patterns in the upper left, upper right and
        // lower left corners. A code rotated or mirrored left to right would put other modules
        // into one of them.
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                // Modules between ring and core must be light: (1,1) belongs to neither and is
                // expected false, (3,3) is core and expected true.
                EXPECT_EQ(modules.at(ox + x, oy + y), ring || core) << ox << "," << oy << " " << x << "," << y;
            }
        }
    }
    const std::string svg = qrModulesSvg(modules);
    std::size_t squares = 0;
    // The drawing uses one unit square per dark module, so the number of these path pieces must
    // equal the number of dark modules. Joining neighbours into longer runs would break this
    // count.
    for (std::size_t at = svg.find("h1v1h-1z"); at != std::string::npos; at = svg.find("h1v1h-1z", at + 1)) ++squares;
    std::size_t dark = 0;
    for (bool d : modules.dark) dark += d ? 1 : 0;
    EXPECT_EQ(squares, dark);

    const BlockPtr block = buildProjectIdentityQr(list);
    // Fatal on a mismatch, since the children are indexed directly below.
    ASSERT_EQ(block->children.size(), 3u);
    const Block& code = *block->children[0];
    EXPECT_EQ(code.kind, BlockKind::Image);
    EXPECT_EQ(code.boxWidth, 58);
    EXPECT_EQ(code.boxHeight, 58);
    EXPECT_EQ(code.image->kind, ImageData::Kind::Svg);
    // Comparing with the drawing made above ties the block to the same chain of payload, modules
    // and SVG, so the printed code cannot carry different data from the payload checked here.
    EXPECT_EQ(code.image->bytes, svg);
    EXPECT_EQ(block->children[2]->text, "Projektkennung");

    Json broken = list;
    // The replacement has the length of a real fingerprint and uses a valid hex digit, so the
    // refusal comes from comparing it with the list and not from its form.
    broken["fingerprint"] = std::string(64, 'a');
    EXPECT_EQ(sentenceOf([&] { projectIdentityPayload(broken); }),
              "Datenfingerabdruck stimmt nicht mit der Stückliste überein.");
}

TEST(TechnicalPdfFrame, CountsAndSmallBlocks) {
    // Severities are compared exactly: "Warning" with a capital is not counted as "warning", which
    // leaves 2. An entry without the key is passed over instead of failing.
    const Json points = parseJson(R"([{"severity":"error"},{"severity":"warning"},{"severity":"warning"},
                                      {"severity":"Warning"},{"severity":"critical"},{}])");
    EXPECT_EQ(countPointsBySeverity(points, "error"), 1);
    EXPECT_EQ(countPointsBySeverity(points, "warning"), 2);
    EXPECT_EQ(countPointsBySeverity(points, "info"), 0);
    EXPECT_EQ(countPointsBySeverity(Json::array(), "error"), 0);

    const Json list = materialList();
    EXPECT_EQ(projectInformationValue(list, "Projekt"), "2025-041 · PV Haus Berg");
    EXPECT_EQ(projectInformationValue(list, "Anschrift"), "Lindenweg 3 · Bonn");
    // Needed from here on, because the next value ends in a local time; the two values above
    // contain none.
    const BerlinTime berlin;
    // The data state is shortened to the first twelve characters of the fingerprint, followed by
    // the list's export time.
    EXPECT_EQ(projectInformationValue(list, "Datenstand"),
              list["fingerprint"].get<std::string>().substr(0, 12) + " · 02.03.2025, 09:30 Uhr");

    const BlockPtr tile = buildSummaryTile("12", "gesamt");
    EXPECT_EQ(tile->height, 58);
    EXPECT_EQ(tile->fill, kLightPanel);
    const std::vector<BlockPtr> footer = technicalPdfFooter("OFFENE PUNKTE", "07.03.2025, 10:05 Uhr", 2, 5);
    // The footer is a 12-point gap followed by one row. The row's left text is held to a single
    // line, so a long title cannot make the footer taller, and the right one carries the page
    // number.
    ASSERT_EQ(footer.size(), 2u);
    EXPECT_EQ(footer[0]->gap, 12);
    EXPECT_EQ(footer[1]->children[0]->text, "OFFENE PUNKTE · KEINE PREISE · 07.03.2025, 10:05 Uhr");
    EXPECT_EQ(footer[1]->children[0]->maxLines, 1);
    EXPECT_EQ(footer[1]->children[1]->text, "2 / 5");
}

// About a thousand open points flow over pages; every page repeats the
// table header and numbers itself against the whole document.
TEST(TechnicalPdfFrame, LongListFlowsWithHeaderAndPageNumbers) {
    const BerlinTime berlin;
    Json list = materialList();
    list["generatedAt"] = "2025-03-07T09:05:00Z";
    Json points = Json::array();
    // k % 3 mixes the severities: 334 errors (0, 3, … 999) and 666 infos.
    for (int k = 0; k < 1000; ++k) {
        points.push_back(HandoverOpenPoint{"p" + std::to_string(k), k % 3 == 0 ? "error" : "info", "Planung",
                                           "Punkt " + std::to_string(k), "Erläuterung zu Punkt " + std::to_string(k)}
                             .toJson());
    }
    const std::string pdf = buildOpenPointsPdf(list, points, project(), fonts());
    const int pages = pageCount(pdf);
    // Fatal, because the loop below says nothing about flowing over pages unless there are several
    // of them.
    ASSERT_GT(pages, 5);
    for (int page = 1; page <= pages; ++page) {
        const std::string text = pageText(pdf, page);
        EXPECT_TRUE(contains(text, "OFFENE PUNKTE · KEINE PREISE · 07.03.2025, 10:05 Uhr")) << page;
        // The total comes from the finished file, so a footer numbered before the page count was
        // final would fail here.
        EXPECT_TRUE(showsPageNumber(text, page, pages)) << page;
        EXPECT_TRUE(contains(text, "Sonnenbau GmbH")) << page;
        EXPECT_TRUE(contains(text, "2025-041")) << page;
        EXPECT_TRUE(contains(text, "Status") && contains(text, "Erläuterung")) << page;
    }
    // The last point and the closing sentence must share the last page, which shows that no rows
    // were lost on the way and that the notice follows the table.
    const std::string last = pageText(pdf, pages);
    EXPECT_TRUE(contains(last, "Punkt 999"));
    EXPECT_TRUE(contains(last, "Diese Liste unterstützt die technische Prüfung."));

    const std::string fontsText = popplerOutput(pdf, "pdffonts {}");
    EXPECT_TRUE(contains(fontsText, "NotoSans-Regular")) << fontsText;
    EXPECT_TRUE(contains(fontsText, "NotoSans-Bold")) << fontsText;
    // pdffonts prints its flags as padded yes/no columns, so a "no" reads as " no  " with its
    // blanks; they keep the pattern from matching inside a font name.
    EXPECT_FALSE(contains(fontsText, " no  ")) << "every font embedded\n" << fontsText;
}

TEST(TechnicalPdfFrame, FiveAndOnePages) {
    const BerlinTime berlin;
    Json list = materialList();
    list["generatedAt"] = "2025-03-07T09:05:00Z";
    // Find the number of points that fills exactly five pages.
    auto pointsOf = [](int n) {
        Json points = Json::array();
        for (int k = 0; k < n; ++k)
            points.push_back(HandoverOpenPoint{"p" + std::to_string(k), "warning", "Stückliste",
                                               "Menge offen: Artikel " + std::to_string(k), "Menge festlegen."}
                                 .toJson());
        return points;
    };
    // The search grows in steps of 40 until there are at least five pages, then shrinks in steps
    // of 5 until there are at most five. The downward step has to stay below one page of rows, or
    // it could jump from six pages to four; the assertion after the loops catches that.
    int n = 150;
    std::string pdf = buildOpenPointsPdf(list, pointsOf(n), project(), fonts());
    while (pageCount(pdf) < 5) pdf = buildOpenPointsPdf(list, pointsOf(n += 40), project(), fonts());
    while (pageCount(pdf) > 5) pdf = buildOpenPointsPdf(list, pointsOf(n -= 5), project(), fonts());
    ASSERT_EQ(pageCount(pdf), 5);
    EXPECT_TRUE(showsPageNumber(pageText(pdf, 1), 1, 5));
    EXPECT_TRUE(showsPageNumber(pageText(pdf, 5), 5, 5));

    // Here the first page is also the last, so the total must read 1.
    const std::string one = buildOpenPointsPdf(list, pointsOf(2), project(), fonts());
    EXPECT_EQ(pageCount(one), 1);
    EXPECT_TRUE(showsPageNumber(pageText(one, 1), 1, 1));
}

TEST(TechnicalPdfFrame, LongInstallerNameStaysOnOneLine) {
    // pdftotext reads the whole name behind the ellipsis, so the laid-out
    // header is measured instead.
    const PageLayout layout(*testing_support::sharedTheme().fonts);
    // A4 is 595.2756 points wide; taking 72 off for the side margins leaves 523.2756 for the
    // header row.
    const double width = 595.2756 - 72;
    // W is among the widest letters, so 110 of them overfill the row before the rest of the name
    // begins.
    const std::string longName = std::string(110, 'W') + " Solartechnik und Elektroinstallation GmbH & Co. KG Nord";
    const Fragment shortRow = layout.layout(*technicalPdfHeader("Sonnenbau GmbH", "2025-041")[0], width);
    const Fragment longRow = layout.layout(*technicalPdfHeader(longName, "2025-041")[0], width);
    // Equal height is the proof of a single line: a wrapped name would make the row taller than
    // the short one.
    EXPECT_EQ(longRow.h, shortRow.h);
    EXPECT_LE(longRow.w, width);
    const PageItem* number = nullptr;
    // The pointer refers into longRow.items, so longRow must stay alive and unchanged until the
    // last check.
    for (const PageItem& item : longRow.items)
        if (item.kind == PageItem::Kind::Text && item.text == "2025-041") number = &item;
    ASSERT_NE(number, nullptr);
    // The right edge of the project number must stay inside the row, so a long name has to give
    // way and not push the number out. The 0.01 absorbs rounding in the layout.
    EXPECT_LE(number->rect.x + number->rect.w, width + 0.01);
}

TEST(TechnicalPdfFrame, CancelledBuildThrowsAndAnswersNothing) {
    Json message = Json::object({{"kind", "points"},
                                 {"input", Json::object({{"transfer", materialList()},
                                                         {"points", Json::array()},
                                                         {"project", project()}})},
                                 {"regular", Json::binary({})},
                                 {"bold", Json::binary({})},
                                 {"brand", Json::object()}});
    const ExportFonts f = fonts();
    // Replaces the empty placeholder; the font bytes travel as JSON binary, which takes a vector
    // of bytes, hence the copy from the string.
    message["regular"] = Json::binary(std::vector<std::uint8_t>(f.regular.begin(), f.regular.end()));
    message["bold"] = Json::binary(std::vector<std::uint8_t>(f.bold.begin(), f.bold.end()));
    auto flag = std::make_shared<std::atomic<bool>>(false);
    // The token shares the flag with the test, so storing true later cancels through the same
    // token without building a new one.
    const CancellationToken token(flag);
    // The uncancelled run is the control: it proves that this message builds, so the later
    // exception can only be due to the flag.
    const std::string pdf = buildExportDocument(message, [](Json) {}, &token);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    const std::string info = popplerOutput(pdf, "pdfinfo {}");
    EXPECT_TRUE(contains(info, "Title:           Vantero - Offene Punkte")) << info;
    EXPECT_TRUE(contains(info, "Subject:         Technische Prüfliste ohne Preise und Angebotslogik")) << info;
    EXPECT_TRUE(contains(info, "Author:          Vantero")) << info;
    EXPECT_TRUE(contains(info, "Creator:         Vantero Native")) << info;
    EXPECT_TRUE(contains(info, "Page size:       595.276 x 841.89 pts (A4)")) << info;

    // Message and token are unchanged; just the flag differs. The build must leave by exception
    // and not return a partial document.
    flag->store(true);
    EXPECT_THROW(buildExportDocument(message, [](Json) {}, &token), BackgroundJobCancelled);
}

}  // namespace
}  // namespace vantero
