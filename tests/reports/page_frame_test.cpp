// Page groups, header and footer, page numbers, logos and the finished PDF
// as poppler-utils read it.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include "document/clock.hpp"
#include "exports/export_worker.hpp"
#include "report_fixture.hpp"
#include "reports/page_frame.hpp"
#include "reports/report_blocks.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Entries of extra are placed beside meta at project level after it is set, so an extra entry
// called meta would replace the first argument.
Json resultWith(Json meta = Json::object(), Json extra = Json::object()) {
    Json project = Json::object({{"meta", meta}});
    for (auto& [k, v] : extra.items()) project[k] = v;
    return Json::object({{"project", project}});
}

// All contexts built here share one installer, whose name is part of the expected header texts.
// The empty logo stands for no logo; tests that need another name or logo overwrite
// context.installer afterwards.
ReportContext contextFor(Json result, bool demonstration = false) {
    ReportContextOptions options;
    options.demonstration = demonstration;
    options.installer = Json::object({{"name", "Sonnenbau GmbH"}, {"logo", ""}});
    return initReportContext(std::move(result), regularFontBytes(), boldFontBytes(), options);
}

// Every text item is closed with a bar. A search for "1 / 4|" therefore cannot match a longer
// number, and "GmbH|P-17|" proves that the two items follow each other directly.
std::string allText(const std::vector<PageItem>& items) {
    std::string out;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text) out += item.text + "|";
    return out;
}

// The "both" case fixes the precedence: a demonstration hides the sensitivity prefix in the
// header. The footer changes for a demonstration only; a sensitivity run keeps the plain one.
TEST(PageFrame, HeaderAndFooterPrefixes) {
    const Json sensitivity = Json::object({{"purpose", "sensitivity"}});
    struct Case {
        const char* name;
        bool demonstration;
        bool sensitive;
        const char* header;
        const char* footerStart;
    };
    const Case cases[] = {
        {"plain", false, false, "Vantero · Sonnenbau GmbH", "Planungsprognose · 01.03.2025"},
        {"demonstration", true, false, "MUSTERPLANUNG · Vantero · Sonnenbau GmbH",
         "MUSTERPLANUNG · DEMO · Planungsprognose · 01.03.2025"},
        {"sensitivity", false, true, "SENSITIVITÄT · Vantero · Sonnenbau GmbH", "Planungsprognose · 01.03.2025"},
        {"both", true, true, "MUSTERPLANUNG · Vantero · Sonnenbau GmbH",
         "MUSTERPLANUNG · DEMO · Planungsprognose · 01.03.2025"},
    };
    for (const Case& c : cases) {
        Json extra = Json::object();
        // The marker sits under the project's planningWorkflow, not in meta, and is left out
        // entirely for the other cases.
        if (c.sensitive) extra["planningWorkflow"] = sensitivity;
        ReportContext context = contextFor(resultWith({{"date", "2025-03-01"}}, extra), c.demonstration);
        EXPECT_EQ(reportHeaderText(context), c.header) << c.name;
        EXPECT_EQ(reportFooterText(context), c.footerStart) << c.name;
    }
}

// A very long installer name must neither grow the header beyond two lines nor push into the
// project number at the right.
TEST(PageFrame, LongInstallerNameKeepsTwoHeaderLines) {
    ReportContext context = contextFor(resultWith({{"date", "2025-03-01"}, {"projectNo", "P-17"}}));
    // The name has 263 characters and just three blanks, so there are few places to wrap between
    // words. It is set before the build so that the header uses it.
    context.installer["name"] = std::string(40, 'x') + " " + std::string(60, 'y') + " " + std::string(80, 'z') + " " +
                                std::string(80, 'w');
    ReportBuild build(context, {"Kopf", "Vantero", "", ""});
    build.addReportPages({reportParagraph(context, "Text")});
    // Frames are filled in only by this step, so it has to run before frameItems is read. Tests
    // that save the PDF first read the frames after saving instead.
    build.document().completeFrames();
    const auto& frame = build.document().pages()[0].frameItems;
    const PageItem* header = textRun(frame, reportHeaderText(context));
    // Fatal, since the pointer is dereferenced in the next line.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->lines.size(), 2u);
    const PageItem* number = textRun(frame, "P-17");
    ASSERT_NE(number, nullptr);
    // The right edge of the header text may touch the left edge of the number but not pass it; the
    // tiny allowance covers floating-point rounding.
    EXPECT_LE(header->rect.x + header->rect.w, number->rect.x + 1e-9);
    // The number ends at the right margin: A4 width 595.2756 less 42 gives 553.2756 points.
    EXPECT_NEAR(number->rect.x + number->rect.w, 595.2756 - 42, 1e-6);
    // Both parts are centred on the row.
    EXPECT_NEAR(header->rect.y + header->rect.h / 2, number->rect.y + number->rect.h / 2, 1e-6);
}

TEST(PageFrame, EmptyDateGivesToday) {
    const FixedClock clock(1740787200000000);  // 2025-03-01T00:00:00Z
    // The clock applies as long as this object lives. It is declared after the clock it refers to
    // and is therefore destroyed first.
    const ScopedClock scoped(clock);
    ReportContext context = contextFor(resultWith({{"date", ""}}));
    EXPECT_EQ(reportFooterText(context), "Planungsprognose · 01.03.2025");
}

// The two cases lie on either side of the 120-point limit. A heading with 100 points left moves to
// the second page, and one with 130 left stays on the first.
TEST(PageFrame, HeadingMovesWhenLessThan120PointsRemain) {
    struct Case {
        const char* name;
        double left;
        std::size_t headingPage;
    };
    const PageLayout layout(*sharedTheme().fonts);
    for (const Case c : {Case{"100 pt left", 100, 1}, Case{"130 pt left", 130, 0}}) {
        ReportContext context = fontContext();
        FlowSettings settings;
        settings.margins = {42, 42, 42, 38};
        // Usable height is the A4 height less the margins of 42 and 38, that is 761.8898 points. A
        // spacer of 661.8898 thus leaves exactly 100.
        const double area = 841.8898 - 42 - 38;
        const auto pages = flowPages(layout, {spacerBlock(area - c.left), reportSectionHeading(context, "Kosten")}, settings);
        // The page index is zero-based, so the count is one higher. The check is fatal because the
        // next line indexes that page.
        ASSERT_EQ(pages.size(), c.headingPage + 1) << c.name;
        EXPECT_NE(textRun(pages[c.headingPage].items, "Kosten"), nullptr) << c.name;
    }
}

// One point on each side of the guard value pins the comparison: with 299 points left a guard of
// 300 breaks the page, with 301 it does not.
TEST(PageFrame, PageGuardBreaksOnlyWhenLessRemains) {
    struct Case {
        const char* name;
        double left;
        double guard;
        std::size_t textPage;
    };
    const PageLayout layout(*sharedTheme().fonts);
    for (const Case c : {Case{"299 pt left, guard 300", 299, 300, 1}, Case{"301 pt left, guard 300", 301, 300, 0}}) {
        ReportContext context = fontContext();
        FlowSettings settings;
        settings.margins = {42, 42, 42, 38};
        const double area = 841.8898 - 42 - 38;
        const auto pages = flowPages(
            layout, {spacerBlock(area - c.left), pageGuardBlock(c.guard), reportParagraph(context, "Danach")}, settings);
        ASSERT_EQ(pages.size(), c.textPage + 1) << c.name;
        EXPECT_NE(textRun(pages[c.textPage].items, "Danach"), nullptr) << c.name;
    }
    // A guard on an empty page starts no other page.
    EXPECT_EQ(flowPages(layout, {pageGuardBlock(2000), spacerBlock(10)}, FlowSettings{}).size(), 1u);
}

// Three groups are added in order and a fourth is then inserted at position 1. The final order is
// Deckblatt, Leitfaden, Anlage and the page without heading, numbered 1 to 4 in that order.
TEST(PageFrame, InsertedGroupIsNumberedAndRecordsNoHeading) {
    ReportContext context = contextFor(resultWith({{"date", "2025-03-01"}, {"projectNo", "P-17"}}));
    ReportBuild build(context, {"Kundenbericht", "Vantero", "", ""});
    build.addReportPages({reportSectionHeading(context, "Deckblatt")});
    build.addReportPages({reportSectionHeading(context, "Anlage"), reportParagraph(context, "Text")});
    build.addReportPages({reportParagraph(context, "ohne Überschrift")});
    // The position argument also decides about recording: this heading does not join
    // recordedHeadings, so Anlage keeps the anchor it already had.
    build.addReportPages({reportSectionHeading(context, "Leitfaden")}, 1);
    // Only Deckblatt and Anlage count. Anchors are numbered from zero, which makes Anlage
    // report-section-1 even though it ends up on the third page.
    ASSERT_EQ(build.recordedHeadings().size(), 2u);
    EXPECT_EQ(build.recordedHeadings()[1]->anchor, "report-section-1");
    EXPECT_EQ(build.firstGroupPageCount(), 1);
    // The clock is fixed before the first save and stays so for the second one below, since a
    // changing creation time would make the bytes differ.
    const FixedClock clock(1740787200000000);
    const ScopedClock scoped(clock);
    // Saving comes before the frame checks because it completes the headers and footers; the total
    // of 4 is settled only when all groups are in.
    const std::string pdf = savePdfDocument(build.document());
    const auto& pages = build.document().pages();
    ASSERT_EQ(pages.size(), 4u);
    {
        // A second build of the same input gives the same bytes.
        ReportContext again = contextFor(resultWith({{"date", "2025-03-01"}, {"projectNo", "P-17"}}));
        ReportBuild twin(again, {"Kundenbericht", "Vantero", "", ""});
        twin.addReportPages({reportSectionHeading(again, "Deckblatt")});
        twin.addReportPages({reportSectionHeading(again, "Anlage"), reportParagraph(again, "Text")});
        twin.addReportPages({reportParagraph(again, "ohne Überschrift")});
        twin.addReportPages({reportSectionHeading(again, "Leitfaden")}, 1);
        EXPECT_EQ(savePdfDocument(twin.document()), pdf);
    }
    EXPECT_NE(textRun(pages[1].items, "Leitfaden"), nullptr);
    // The inserted page is included: it must carry the same header and footer as the others and
    // take its place in the count.
    for (int i = 0; i < 4; ++i) {
        const std::string frame = allText(pages[static_cast<std::size_t>(i)].frameItems);
        EXPECT_NE(frame.find(std::to_string(i + 1) + " / 4|"), std::string::npos) << frame;
        EXPECT_NE(frame.find("Vantero · Sonnenbau GmbH|P-17|"), std::string::npos) << frame;
        EXPECT_NE(frame.find("Planungsprognose · 01.03.2025|"), std::string::npos) << frame;
    }
    // The teal rule spans the text width under the header row.
    const auto rules = fillsOf(pages[0].frameItems, kTeal);
    ASSERT_EQ(rules.size(), 1u);
    // Text width is 595.2756 less 42 on each side, so 511.2756 points.
    EXPECT_NEAR(rules[0]->rect.w, 595.2756 - 84, 1e-6);
    EXPECT_NEAR(rules[0]->rect.h, 1, 1e-9);
    std::string text = popplerOutput(pdf, "pdftotext {} -");
    // Blanks are removed so that "1 / 4" is found as "1/4", however the extraction tool spaces the
    // parts.
    std::erase(text, ' ');
    for (const char* number : {"1/4", "2/4", "3/4", "4/4"}) EXPECT_NE(text.find(number), std::string::npos) << text;
    EXPECT_EQ(inkedPageCount(pdf), 4);
}

// Checks the saved file from outside with the poppler tools: document information, named
// destinations, fonts, outline and links are read back from the bytes and not from the layout
// objects.
TEST(PageFrame, PdfCarriesInformationFontsAnchorsAndOutline) {
    ReportContext context = contextFor(resultWith({{"date", "2025-03-01"}}));
    ReportBuild build(context, {"Vantero Kundenbericht", "Vantero", "Vantero 0.1", ""});
    BlockPtr link = reportParagraph(context, "Zur Anlage");
    // The link points forward. The heading with this anchor, the second one recorded, is added
    // only with the next group, so the target is unknown while this block is built.
    link->linkAnchor = "report-section-1";
    BlockPtr web = reportParagraph(context, "Förderung");
    // The ampersand and the quotes test that the address survives unchanged. In the XML read back
    // below, the ampersand appears as &amp; because of XML escaping.
    web->linkUri = "https://example.org/foerderung?a=1&b='2'";
    build.addReportPages({reportSectionHeading(context, "Ihre Energie.\nIhre Möglichkeiten."), link, web});
    std::vector<std::vector<ReportCell>> rows;
    // Sixty rows are more than one page holds. Anlage starts on page 2 and the document has 4
    // pages, so the table runs across the last three.
    for (int i = 0; i < 60; ++i) rows.push_back({Json("Posten " + std::to_string(i)), Json(i * 1.5)});
    build.addReportPages({reportSectionHeading(context, "Anlage"), reportTable(context, {Json("A"), Json("B")}, rows)});
    const FixedClock clock(1740787200000000);
    const ScopedClock scoped(clock);
    const std::string pdf = savePdfDocument(build.document());
    // Saving twice must give equal bytes, so a save may leave nothing behind in the document that
    // alters the next one.
    EXPECT_EQ(pdf, savePdfDocument(build.document()));

    const std::string info = popplerOutput(pdf, "pdfinfo");
    EXPECT_NE(info.find("Title:           Vantero Kundenbericht"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          Vantero\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         Vantero 0.1"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("CreationDate:    Sat Mar  1 00:00:00 2025"), std::string::npos) << info;

    const std::string dests = popplerOutput(pdf, "pdfinfo -dests");
    EXPECT_NE(dests.find("report-section-0"), std::string::npos) << dests;
    EXPECT_NE(dests.find("report-section-1"), std::string::npos) << dests;
    // The destination is the left margin of 42 points and a height of 761. PDF counts height from
    // the bottom edge, so this is about 81 points below the top of the 841.89-point page.
    EXPECT_NE(dests.find("\n   2 [ XYZ   42  761 null      ] \"report-section-1\""), std::string::npos) << dests;

    const std::string fonts = popplerOutput(pdf, "pdffonts");
    std::size_t lines = 0;
    // Starts at the end of the dashed line under the table head and takes one font per line. If
    // that line is missing, the search yields npos, the loop does not run, and the count of 2
    // below fails.
    for (std::size_t at = fonts.find('\n', fonts.find("----")); at != std::string::npos && at + 1 < fonts.size();
         at = fonts.find('\n', at + 1)) {
        const std::string line = fonts.substr(at + 1, fonts.find('\n', at + 1) - at - 1);
        if (line.empty()) continue;
        ++lines;
        // A subset font name starts with six letters and a plus sign, so the plus must stand at
        // index 6.
        EXPECT_TRUE(line.find("+NotoSans-Regular ") == 6 || line.find("+NotoSans-Bold ") == 6) << line;
        EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;  // embedded, subset
    }
    // Exactly one regular and one bold font, so neither is embedded twice across the pages.
    EXPECT_EQ(lines, 2u) << fonts;

    const std::string xml = popplerOutput(pdf, "pdftohtml -xml -stdout -i -q");
    EXPECT_NE(xml.find("<outline>"), std::string::npos) << xml.substr(0, 400);
    // The line break inside the heading becomes a blank in the outline entry.
    EXPECT_NE(xml.find(">Ihre Energie. Ihre Möglichkeiten.</item>"), std::string::npos);
    EXPECT_NE(xml.find("page=\"2\">Anlage</item>"), std::string::npos);
    // The anchor has been resolved to page 2, where Anlage starts.
    EXPECT_NE(xml.find(".html#2\">Zur Anlage</a>"), std::string::npos) << xml;

    EXPECT_NE(xml.find("href=\"https://example.org/foerderung?a=1&amp;b='2'\">Förderung</a>"),
              std::string::npos)
        << xml;
    const std::string text = popplerOutput(pdf, "pdftotext {} -");
    EXPECT_NE(text.find("Ihre Möglichkeiten."), std::string::npos);
    EXPECT_NE(text.find("Posten 59"), std::string::npos);
    EXPECT_EQ(inkedPageCount(pdf), 4);
}


// Encodes a picture with every byte 0x80, because only size and format matter here. The encoder
// allocates the output, so the bytes are copied first and the buffer is then returned with
// WebPFree.
std::string webpBytes(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 0x80);
    std::uint8_t* output = nullptr;
    const std::size_t size = WebPEncodeRGBA(rgba.data(), w, h, w * 4, 80, &output);
    std::string out(reinterpret_cast<const char*>(output), size);
    WebPFree(output);
    return out;
}

// A logo is scaled to fit a box of 140 by 65 points with its proportions kept: the factor is the
// smaller of 140/w and 65/h. For 200 by 50 that is 0.7, giving 140 by 35; for 50 by 100 it is
// 0.65, giving 32.5 by 65.
TEST(PageFrame, LogosFitTheirBoxAndBadOnesFail) {
    // The explicit length of 43 is needed because the data contains zero bytes, at which a string
    // built from the bare literal would end. The picture is one pixel, so its expected 65 by 65
    // shows that small logos are enlarged.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00,"
                          "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          43);
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"100\">"
                            "<rect width=\"300\" height=\"100\" fill=\"#16655D\"/>"
                            "<text x=\"10\" y=\"60\" font-family=\"monospace\" font-weight=\"bold\" font-size=\"40\">Logo</text></svg>";
    struct Good {
        const char* name;
        std::string logo;
        double w;
        double h;
    };
    const Good good[] = {
        {"png wide", dataUri("image/png", pngBytes(200, 50)), 140, 35},
        {"png tall", dataUri("image/png", pngBytes(50, 100)), 32.5, 65},
        {"svg", dataUri("image/svg+xml", svg), 140, 140.0 / 3},
        {"svg percent-encoded", "data:image/svg+xml," + svg, 140, 140.0 / 3},
        {"jpeg", dataUri("image/jpeg", jpegBytes(130, 65)), 130, 65},
        {"gif", dataUri("image/gif", gif), 65, 65},
        {"webp", dataUri("image/webp", webpBytes(280, 65)), 140, 32.5},
    };
    for (const Good& c : good) {
        ReportContext context = contextFor(resultWith());
        context.installer["logo"] = c.logo;
        BlockPtr logo = buildCompanyLogo(context);
        ASSERT_NE(logo, nullptr) << c.name;
        // Although 500 points of width are offered, the block keeps its fixed box of 140 by 65 for
        // each picture shape.
        const Fragment f = PageLayout(*sharedTheme().fonts).layout(*logo, 500);
        EXPECT_NEAR(f.w, 140, 1e-9) << c.name;
        EXPECT_NEAR(f.h, 65, 1e-9) << c.name;
        const auto images = itemsOf(f.items, PageItem::Kind::Image);
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_NEAR(images[0]->rect.w, c.w, 1e-6) << c.name;
        EXPECT_NEAR(images[0]->rect.h, c.h, 1e-6) << c.name;
        // The picture is centred across the box: a width of 32.5 leaves 107.5, so it starts at
        // 53.75.
        EXPECT_NEAR(images[0]->rect.x, (140 - c.w) / 2, 1e-6) << c.name;
        ReportBuild build(context, {"Logo", "Vantero", "", ""});
        build.addReportPages({logo});
        const std::string pdf = savePdfDocument(build.document());
        EXPECT_EQ(inkedPageCount(pdf), 1) << c.name;
        // A bold monospace text inside the SVG is drawn with the bold document font.
        const std::string fonts = popplerOutput(pdf, "pdffonts");
        // The logo is the only block on the page, so for the pixel formats this font can come only
        // from the header and footer.
        EXPECT_NE(fonts.find("+NotoSans-Regular "), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find("DejaVu"), std::string::npos) << fonts;
        // Searching backwards from position 0 is a prefix test, which covers both SVG cases. The
        // comparison below works both ways: bold must be embedded for them and must be absent for
        // the pixel formats.
        const bool svgLogo = std::string(c.name).rfind("svg", 0) == 0;
        EXPECT_EQ(fonts.find("+NotoSans-Bold ") != std::string::npos, svgLogo) << c.name << fonts;
        if (std::string(c.name).rfind("svg", 0) == 0) {
            EXPECT_NE(popplerOutput(pdf, "pdftotext {} -").find("Logo"), std::string::npos) << c.name;
        }
        if (std::string(c.name) == "jpeg") {
            // Embedded unchanged, as a JPEG stream.
            EXPECT_NE(popplerOutput(pdf, "pdfimages -list").find(" jpeg "), std::string::npos) << c.name;
        }
    }
    std::string damaged = pngBytes(20, 20);
    // Half of the file keeps the valid PNG start but loses the rest, so the failure has to come
    // from reading the picture data and not from recognising the format.
    damaged.resize(damaged.size() / 2);
    // The inputs fail at different stages: a web address instead of embedded data, invalid base64,
    // a cut PNG, plain text labelled as PNG, an unfinished SVG tag and an SVG that declares an
    // external entity. All must end in the same sentence.
    const std::string bad[] = {
        "https://example.com/logo.png",
        "data:image/png;base64,@@@",
        dataUri("image/png", damaged),
        dataUri("image/png", "not an image"),
        dataUri("image/svg+xml", "<svg"),
        dataUri("image/svg+xml", "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><text>&x;</text></svg>"),
    };
    for (const std::string& logo : bad) {
        ReportContext context = contextFor(resultWith());
        context.installer["logo"] = logo;
        // The failure must arise while the logo block is built, before any page is laid out.
        EXPECT_EQ(sentenceOf([&] { buildCompanyLogo(context); }), kLogoUnusable) << logo.substr(0, 40);
    }
    ReportContext empty = contextFor(resultWith());
    // An empty logo is no error: the result is null, and callers have to check for it.
    EXPECT_EQ(buildCompanyLogo(empty), nullptr);
}

TEST(PageFrame, CancelledExportStopsBetweenPageGroups) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    const CancellationToken token(flag);
    const JobProgress progress = [](Json) {};
    // Neither the build nor the save receives the token as an argument; they see it through this
    // scope. The scope gets a pointer to the token, which is declared earlier and so outlives it.
    const ExportWorkerScope scope(progress, &token);
    ReportContext context = contextFor(resultWith());
    ReportBuild build(context, {"Abbruch", "Vantero", "", ""});
    build.addReportPages({reportParagraph(context, "eins")});
    // Set after the first group has gone through, so the throw below is due to the flag alone.
    // Adding a group and saving each check it for themselves.
    flag->store(true);
    EXPECT_THROW(build.addReportPages({reportParagraph(context, "zwei")}), BackgroundJobCancelled);
    EXPECT_THROW(savePdfDocument(build.document()), BackgroundJobCancelled);
}

TEST(PageFrame, OversizedImagesAreRefusedBeforeDecoding) {
    // A header that claims a huge picture is refused before anything is decoded.
    std::string huge = pngBytes(4, 4);
    // 20000 is 0x4E20, written with the highest byte first as PNG stores its numbers.
    const char side[4] = {0, 0, 0x4E, 0x20};  // 20000
    // The width field starts at byte 16, after the 8-byte signature and the 4-byte length and
    // 4-byte type of the first chunk; the height follows at 20. The byte count is passed
    // explicitly because the value begins with zero bytes.
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    ReportContext context = contextFor(resultWith());
    context.installer["logo"] = dataUri("image/png", huge);
    EXPECT_EQ(sentenceOf([&] { buildCompanyLogo(context); }), kLogoUnusable);
    // A logo that is not text at all must give the same sentence, not a type error from the JSON
    // library.
    context.installer["logo"] = 17;
    EXPECT_EQ(sentenceOf([&] { buildCompanyLogo(context); }), kLogoUnusable);
}

}  // namespace
}  // namespace vantero

