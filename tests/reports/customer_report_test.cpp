// The customer report as a whole: the two orders of the detailed report,
// the short report, the cover and the saved document read back.
#include <gtest/gtest.h>

#include "engine/energy/price_status.hpp"
#include "exports/document_builders.hpp"
#include "adopted_layout_fixture.hpp"
#include "report_pages_fixture.hpp"
#include "reports/customer_report.hpp"
#include "reports/detailed_report_contents.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Builds whole customer reports from stored results and checks them in two ways: by the headings
// recorded while the pages are added, and by the text read back from the finished PDF. Most tests
// start from the rooftop result with confirmed prices and change one thing, such as the price
// review, the purpose or the report options, to see which pages appear or vanish. The headings
// exist only after addCustomerReportPages has run, so that call comes before they are collected.
std::vector<std::string> headingsOf(ReportBuild& build) {
    std::vector<std::string> out;
    for (const BlockPtr& h : build.recordedHeadings()) out.push_back(h->text);
    return out;
}

// Compares whole headings, so a title set on two lines has to be given with its line break.
bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The fixture's result with the three-roof layout adopted.
Json withAdoptedLayout(Json result) {
    const Json adopted = adoptedThreeRoofProject();
    // Planner, roof and surfaces have to come from the same adoption, or the layout pages would
    // show modules that the surfaces do not account for. Customer, prices and the rest stay as the
    // fixture has them.
    for (const char* key : {"planner", "roof"}) result["project"][key] = adopted[key];
    result["project"]["system"]["surfaces"] = adopted["system"]["surfaces"];
    return result;
}

Json rooftopResult() {
    Json result = withAdoptedLayout(loadResultFixture("rooftop"));
    result["project"]["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    result["project"]["planningWorkflow"]["purpose"] = "customer";
    // Leaves the entry economics.priceReview behind. Tests that need open prices erase it again.
    confirmPriceReview(result["project"]);
    return result;
}

TEST(CustomerReport, StandardOrderWithCoverAndGuideSecond) {
    ReportContext context = pagesContext(rooftopResult());
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    const std::vector<std::string> headings = headingsOf(build);
    ASSERT_GE(headings.size(), 6u);
    EXPECT_EQ(headings[0], "Ihre Energie.\nIhre Möglichkeiten.");
    EXPECT_EQ(headings[1], "Anlage und Verbrauch");
    // A missing heading yields the length of the list, beyond every real position. It then fails
    // the comparison in which it stands on the left; the last one, "Wirtschaftlichkeit", was
    // already found by the loop above.
    auto at = [&](const std::string& h) { return std::find(headings.begin(), headings.end(), h) - headings.begin(); };
    for (const char* h : {"Warum diese Wechselrichterleistung?", "Energie im Jahresverlauf", "Wirtschaftlichkeit",
                          "Drei Szenarien im Vergleich", "Zahlungsübersicht"})
        EXPECT_TRUE(has(headings, h)) << h;
    EXPECT_LT(at("Dachbelegung im Überblick"), at("Warum diese Wechselrichterleistung?"));
    EXPECT_LT(at("Warum diese Wechselrichterleistung?"), at("Energie im Jahresverlauf"));
    EXPECT_LT(at("Energie im Jahresverlauf"), at("Vom Modul bis zur nutzbaren Energie"));
    EXPECT_LT(at("Vom Modul bis zur nutzbaren Energie"), at("Wirtschaftlichkeit"));
    EXPECT_FALSE(has(headings, "Preise noch offen"));

    const std::string bytes = savePdfDocument(build.document());
    // The recorded headings go from the cover straight to "Anlage und Verbrauch", so the guide's
    // place can only be seen in the saved file. The options -f 2 -l 2 read page 2 alone.
    EXPECT_TRUE(contains(popplerOutput(bytes, "pdftotext -f 2 -l 2 {} -"), "Ihr Weg durch den Bericht"));
    const std::string cover = popplerOutput(bytes, "pdftotext -f 1 -l 1 {} -");
    for (const char* text : {"VANTERO", "KUNDENBERICHT", "Photovoltaik, Eigenverbrauch und Wirtschaftlichkeit",
                             "Familie Beispiel", "Geplante PV-Leistung", "Für Sie erstellt von", "Sonnenbau GmbH"})
        EXPECT_TRUE(contains(cover, text)) << text;
    // The dot separates the name from further installer details. With none given, it must not
    // trail after the name.
    EXPECT_FALSE(contains(cover, "Sonnenbau GmbH ·")) << "an installer with only a name";
    const std::string info = popplerOutput(bytes, "pdfinfo {}");
    EXPECT_TRUE(contains(info, "Vantero · Ausführlicher Bericht · Familie Beispiel")) << info;
    EXPECT_TRUE(contains(info, "Vantero Native"));
}

TEST(CustomerReport, OpenPricesReplaceEconomicsAndPayments) {
    Json result = rooftopResult();
    // Without the review the prices count as open, and a single notice page takes the place of the
    // pages that would rest on them.
    result["project"]["economics"].erase("priceReview");
    ReportContext context = pagesContext(result);
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    const std::vector<std::string> headings = headingsOf(build);
    EXPECT_TRUE(has(headings, "Preise noch offen"));
    EXPECT_FALSE(has(headings, "Wirtschaftlichkeit"));
    EXPECT_FALSE(has(headings, "Zahlungsübersicht"));
}

// What the report chooser promises of the detailed report is what the report
// holds: a payment overview only where it has one, the shared supply pages
// where it has those.
TEST(CustomerReport, TheDetailedReportHoldsWhatItsContentsPromise) {
    // A copy of the priced result that differs only in the missing review, so the change of
    // contents in the second case comes from the prices alone.
    Json openPrices = rooftopResult();
    openPrices["project"]["economics"].erase("priceReview");
    const struct Case {
        const char* name;
        Json result;
        DetailedReportContents contents;
    } cases[] = {
        {"priced rooftop", rooftopResult(), DetailedReportContents::PaymentPlan},
        {"open prices", openPrices, DetailedReportContents::NoPaymentPlan},
        {"shared building supply", loadResultFixture("ggv"), DetailedReportContents::SharedSupply},
    };
    for (const Case& c : cases) {
        // The forecast is made from the result alone, before a report is built. The checks below
        // hold the finished pages against it.
        EXPECT_EQ(detailedReportContentsOf(c.result), c.contents) << c.name;
        ReportContext context = pagesContext(c.result);
        ReportBuild build(context, customerReportInfo(context));
        addCustomerReportPages(build);
        const std::vector<std::string> headings = headingsOf(build);
        // Comparing two truth values tests both directions: the page must be there when promised
        // and must be missing when not. The open-price case, for example, must have neither of the
        // two pages.
        EXPECT_EQ(has(headings, "Zahlungsübersicht"), c.contents == DetailedReportContents::PaymentPlan) << c.name;
        EXPECT_EQ(has(headings, "Gemeinschaftliche\nGebäudeversorgung"),
                  c.contents == DetailedReportContents::SharedSupply)
            << c.name;
    }
}

TEST(CustomerReport, HypotheticalCoverWarns) {
    Json result = rooftopResult();
    // Replaces the whole workflow entry and with it the purpose "customer" that rooftopResult had
    // set.
    result["project"]["planningWorkflow"] = Json::object({{"purpose", "sensitivity"}});
    result["project"]["variant"] = Json::object({{"name", "Ohne Speicher"}});
    ReportContext context = pagesContext(result);
    // The cover's blocks are enough here, so no report is laid out and no PDF is saved.
    const std::string texts = blockTexts(reportCoverBlocks(context, nullptr));
    EXPECT_TRUE(contains(texts, "HYPOTHETISCHE SENSITIVITÄT"));
    EXPECT_TRUE(contains(texts, "Separate Untersuchung mit angenommenen Anlagendaten."));
    EXPECT_TRUE(contains(texts, "Konfiguration: Ohne Speicher"));
    // The warning takes the place of the usual label; a cover showing both would present assumed
    // figures as an offer.
    EXPECT_FALSE(contains(texts, "KUNDENBERICHT"));
}

// A ground park feeds everything in: its report speaks of feed-in, not of
// self-consumption and autarky, and has no building's meter cabinet.
TEST(CustomerReport, AGroundParkReportLeavesOutTheHomePages) {
    Json result = loadResultFixture("ground-park-market");
    // The electrician plan in scope would bring the meter cabinet pages to a building.
    result["project"]["electricalDesign"]["enabled"] = true;
    ReportContext context = pagesContext(result);
    const std::string cover = blockTexts(reportCoverBlocks(context, nullptr));
    // The expected feed-in wording is checked along with the missing home wording, as an empty
    // cover would pass the negative checks alone.
    EXPECT_TRUE(contains(cover, "Photovoltaik, Netzeinspeisung und Wirtschaftlichkeit"));
    EXPECT_TRUE(contains(cover, "Einspeisung im 1. Jahr"));
    EXPECT_FALSE(contains(cover, "Autarkie"));
    EXPECT_FALSE(contains(cover, "Eigenverbrauch"));
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    const std::vector<std::string> headings = headingsOf(build);
    EXPECT_FALSE(has(headings, "Ihr vorhandener Zählerschrank"));
    // Shows that the report still has its plant pages, so the missing meter cabinet is not just
    // the result of an empty report.
    EXPECT_TRUE(has(headings, "Warum diese Wechselrichterleistung?"));
}

// The shared supply result has an order of its own, which opens with the supply pages and leaves
// out the standard pages for a single household.
TEST(CustomerReport, SharedSupplyOrderHasNoCover) {
    ReportContext context = pagesContext(loadResultFixture("ggv"));
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    const std::vector<std::string> headings = headingsOf(build);
    ASSERT_GE(headings.size(), 3u);
    EXPECT_EQ(headings[0], "Gemeinschaftliche\nGebäudeversorgung");
    EXPECT_EQ(headings[1], "Betreiber und Teilnehmer");
    EXPECT_EQ(headings[2], "Annahmen und Umsetzung");
    for (const char* h : {"Ihre Energie.\nIhre Möglichkeiten.", "Energie im Jahresverlauf", "Wirtschaftlichkeit",
                          "Drei Szenarien im Vergleich", "Zahlungsübersicht"})
        EXPECT_FALSE(has(headings, h)) << h;
    const std::string bytes = savePdfDocument(build.document());
    // The guide is the second page here as well, although no cover comes before it.
    EXPECT_TRUE(contains(popplerOutput(bytes, "pdftotext -f 2 -l 2 {} -"), "Ihr Weg durch den Bericht"));
}

TEST(CustomerReport, CompactIsOnlyTheShortReportEvenWithSharedSupply) {
    ReportContextOptions options;
    // The short form takes precedence over the project's kind: this result would otherwise give
    // the shared supply order.
    options.compact = true;
    ReportContext context = initReportContext(loadResultFixture("ggv"), regularFontBytes(), boldFontBytes(), options);
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    const std::vector<std::string> headings = headingsOf(build);
    // The checks that follow look for missing headings and would all pass on an empty report.
    ASSERT_FALSE(headings.empty());
    EXPECT_FALSE(has(headings, "Gemeinschaftliche\nGebäudeversorgung"));
    EXPECT_FALSE(has(headings, "Ihr Weg durch den Bericht"));
    EXPECT_EQ(customerReportInfo(context).title, "Vantero · Kurzbericht · Familie Beispiel");
}

TEST(CustomerReport, SampleReportMarksEveryPage) {
    ReportContextOptions options;
    options.demonstration = true;
    ReportContext context = initReportContext(rooftopResult(), regularFontBytes(), boldFontBytes(), options);
    const std::string bytes = buildCustomerReportPdf(context);
    const std::string text = popplerOutput(bytes, "pdftotext {} -");
    // pdftotext ends each page with a form feed, so counting them gives the number of pages.
    const std::size_t pages = countOf(text, "\f");
    // Rules out an empty or very short text, for which the comparison of marks with pages would
    // say little.
    EXPECT_GT(pages, 5u);
    EXPECT_GE(countOf(text, "MUSTERPLANUNG · "), pages) << "every page carries the sample mark";
}

// The presentation's sample report: its installer already carries the
// program's name, which the header then does not repeat.
TEST(CustomerReport, SampleReportNamesTheProgramOnce) {
    Json result = rooftopResult();
    result["project"]["installer"] = Json::object({{"name", "Vantero · Produktvorführung"}});
    ReportContextOptions options;
    options.demonstration = true;
    // The installer is also passed in the options, so the project and the page header carry the
    // same name.
    options.installer = result["project"]["installer"];
    ReportContext context = initReportContext(result, regularFontBytes(), boldFontBytes(), options);
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    const std::string text = pdfText(build.document());
    EXPECT_TRUE(contains(text, "MUSTERPLANUNG · Vantero · Produktvorführung"));
    // A header that put the program's name before this installer would read "Vantero · Vantero ·
    // Produktvorführung". The start of the text is printed on failure, as the first header stands
    // there.
    EXPECT_FALSE(contains(text, "Vantero · Vantero")) << text.substr(0, 400);
}

// Both report orders show azimuths in the stored convention and say it once,
// the shared-supply order (without the plant pages) on its first layout page.
TEST(CustomerReport, OneAzimuthConventionSaidOnce) {
    // The shared supply result gets the adopted layout too, as the convention is stated on a
    // layout page.
    const std::pair<const char*, Json> reports[] = {{"standard", rooftopResult()},
                                                    {"shared supply", withAdoptedLayout(loadResultFixture("ggv"))}};
    for (const auto& [name, result] : reports) {
        ReportContext context = pagesContext(result);
        ReportBuild build(context, customerReportInfo(context));
        addCustomerReportPages(build);
        const std::string text = pdfText(build.document());
        // Exactly one: none would leave the angles unexplained, and a second would repeat the
        // note. By this convention a roof facing east is shown with −90°.
        EXPECT_EQ(countOf(text, "Azimut: Süd = 0°, Ost = −90°, West = 90°."), 1u) << name;
        // Guards against a compass-style note that counts from north, which would contradict the
        // stored values.
        EXPECT_FALSE(contains(text, "Nord = 0")) << name;
        EXPECT_TRUE(contains(text, "Modulneigung / Ausrichtung")) << name;
    }
}

}  // namespace
}  // namespace vantero
