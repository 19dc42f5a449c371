// The reading guide: one linked line per section with its final page.
#include <gtest/gtest.h>

#include "report_fixture.hpp"
#include "reports/reading_guide.hpp"
#include "reports/report_blocks.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// The smallest context the guide needs here: an installer name and a project with nothing but a
// date.
ReportContext guideContext() {
    ReportContextOptions options;
    options.installer = Json::object({{"name", "Sonnenbau GmbH"}});
    return initReportContext(Json::object({{"project", {{"meta", {{"date", "2025-03-01"}}}}}}), regularFontBytes(),
                             boldFontBytes(), options);
}

// One line as the reader sees it, plus the target of its link. The page is kept as printed text so
// that the tests compare what is on the paper.
struct GuideLine {
    std::string title;
    std::string page;
    std::string anchor;
};

// The guide's lines in the page model: each link with the texts inside it.
std::vector<GuideLine> guideLines(const PdfDocument& document, int guidePage, int guidePages) {
    std::vector<GuideLine> lines;
    // The guide page is an index from zero, while the printed page numbers count from one.
    for (int p = guidePage; p < guidePage + guidePages; ++p) {
        const auto& items = document.pages()[static_cast<std::size_t>(p)].items;
        for (const PageItem* link : itemsOf(items, PageItem::Kind::Link)) {
            GuideLine line{"", "", link->anchor};
            for (const PageItem* text : itemsOf(items, PageItem::Kind::Text)) {
                // A text belongs to a link if its vertical middle lies inside the link's area.
                // Columns are not compared, so title and page number of one line are both found;
                // the bold one is the page, the other the title.
                const double mid = text->rect.y + text->rect.h / 2;
                if (mid < link->rect.y || mid > link->rect.y + link->rect.h) continue;
                (text->bold ? line.page : line.title) = text->text;
                if (!text->bold) {
                    EXPECT_EQ(text->color, kTeal);
                }
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// Finds the page through the document outline, independently of the guide. An unknown anchor gives
// 0, which no printed page number equals, so a dead link fails the comparison.
int anchorPage(const PdfDocument& document, const std::string& anchor) {
    for (const OutlineEntry& e : document.outline())
        if (e.anchor == anchor) return document.pageNumberOf(e.pageId);
    return 0;
}

TEST(ReadingGuide, ListsEverySectionButTheFirstWithFinalPages) {
    ReportContext context = guideContext();
    ReportBuild build(context, {"Bericht", "Vantero", "", ""});
    build.addReportPages({reportSectionHeading(context, "Deckblatt")});
    std::vector<BlockPtr> longSection{reportParagraph(context, "Vorlauf"), reportSectionHeading(context, "Wirtschaftlichkeit")};
    std::vector<std::vector<ReportCell>> rows;
    // Seventy rows are enough to push the table past one page, so the sections after it get
    // numbers that depend on the real layout.
    for (int i = 0; i < 70; ++i) rows.push_back({Json("Jahr " + std::to_string(i)), Json(i)});
    longSection.push_back(reportTable(context, {Json("Jahr"), Json("Wert")}, rows));
    longSection.push_back(reportSectionHeading(context, "Zahlungsreihe"));
    build.addReportPages(longSection);
    // Three sections share one title, so their lines can be told apart only by anchor and page.
    for (int s = 0; s < 3; ++s) build.addReportPages({reportSectionHeading(context, "Flächendetail")});
    build.addReportPages({reportParagraph(context, "Anhang ohne Überschrift")});
    const int before = static_cast<int>(build.document().pages().size());
    addReadingGuidePage(build);
    const PdfDocument& document = build.document();
    ASSERT_EQ(static_cast<int>(document.pages().size()), before + 1);
    EXPECT_NE(textRun(document.pages()[1].items, "Ihr Weg durch den Bericht"), nullptr);
    // Six headings were added but five are recorded: "Zahlungsreihe" is the second one within its
    // call and does not count. The appendix has none.
    EXPECT_EQ(build.recordedHeadings().size(), 5u);

    const auto lines = guideLines(document, 1, 1);
    // The five recorded headings without the first one, the cover.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].title, "Wirtschaftlichkeit");
    // The cover is page 1 and the guide is inserted as page 2, which moves this section from page
    // 2 to page 3.
    EXPECT_EQ(lines[0].page, "3");
    // The long section runs over several pages; the surfaces follow it, one page each.
    EXPECT_GT(std::stoi(lines[1].page), 4);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(lines[i].title, "Flächendetail");
        if (i > 1) {
            EXPECT_EQ(std::stoi(lines[i].page), std::stoi(lines[i - 1].page) + 1) << i;
        }
    }
    for (const GuideLine& line : lines) EXPECT_EQ(std::to_string(anchorPage(document, line.anchor)), line.page);
    EXPECT_EQ(lines[1].anchor != lines[2].anchor, true);

    const std::string pdf = savePdfDocument(build.document());
    const std::string xml = popplerOutput(pdf, "pdftohtml -xml -stdout -i -q");
    // Checks the link in the saved file as well, not just in the page model: its target has to be
    // the page printed on the line.
    EXPECT_NE(xml.find("#" + lines[3].page + "\">"), std::string::npos);
    EXPECT_EQ(inkedPageCount(pdf), static_cast<int>(document.pages().size()));
    std::string text = popplerOutput(pdf, "pdftotext {} -");
    EXPECT_NE(text.find("Einheiten einfach erklärt"), std::string::npos);
}

TEST(ReadingGuide, TwoPageGuideCountsItself) {
    ReportContext context = guideContext();
    ReportBuild build(context, {"Bericht", "Vantero", "", ""});
    build.addReportPages({reportSectionHeading(context, "Deckblatt")});
    for (int s = 0; s < 40; ++s) build.addReportPages({reportSectionHeading(context, "Abschnitt " + std::to_string(s))});
    addReadingGuidePage(build);
    const PdfDocument& document = build.document();
    // One cover, two guide pages and 40 sections. The guide's own length moves every section after
    // it, so it has to be known before the page numbers are final.
    ASSERT_EQ(document.pages().size(), 43u);
    const auto lines = guideLines(document, 1, 2);
    ASSERT_EQ(lines.size(), 40u);
    // Page 1 is the cover and pages 2 and 3 are the guide; counting only one guide page would give
    // 3 here.
    EXPECT_EQ(lines.front().page, "4");
    for (const GuideLine& line : lines) EXPECT_EQ(std::to_string(anchorPage(document, line.anchor)), line.page) << line.title;
}

TEST(ReadingGuide, FirstSectionOfTwoPagesStaysTogether) {
    ReportContext context = guideContext();
    ReportBuild build(context, {"Bericht", "Vantero", "", ""});
    // The forced break makes the first section two pages long, so a guide always inserted after
    // page 1 would split it.
    build.addReportPages({reportSectionHeading(context, "Gemeinschaftliche Versorgung"), pageBreakBlock(),
                          reportParagraph(context, "Fortsetzung")});
    build.addReportPages({reportSectionHeading(context, "Anlage")});
    addReadingGuidePage(build);
    const auto& pages = build.document().pages();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NE(textRun(pages[1].items, "Fortsetzung"), nullptr);
    EXPECT_NE(textRun(pages[2].items, "Ihr Weg durch den Bericht"), nullptr);
    // The guide now has index 2, behind both pages of the first section, which makes "Anlage" page
    // 4.
    const auto lines = guideLines(build.document(), 2, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].page, "4");
}

}  // namespace
}  // namespace vantero
