// The report context, its derived fields and the shared report pieces.
#include <gtest/gtest.h>

#include "engine/energy/price_status.hpp"
#include "handover/quote_roundtrip.hpp"
#include "report_fixture.hpp"
#include "reports/page_frame.hpp"
#include "reports/report_pieces.hpp"
#include "support/format_failure.hpp"
#include "support/result_fixtures.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// The current installer profile. Its name differs from the "Alt" that tests store in a project, so
// a replacement can be seen.
const Json kProfile = Json::object({{"name", "Sonnenbau GmbH"}, {"logo", ""}});

// Builds a context with real fonts and the current installer, leaving the other options at their
// defaults. The result is taken by value, so the caller's own copy can be changed and used again
// for the next case.
ReportContext contextOf(Json result) {
    ReportContextOptions options;
    options.installer = kProfile;
    return initReportContext(std::move(result), regularFontBytes(), boldFontBytes(), options);
}

TEST(ReportContext, DefaultsAndDerivedFields) {
    // Neither "r" nor "b" is a font, so creating a context does not depend on readable font data.
    ReportContext plain = initReportContext(Json::object(), "r", "b");
    EXPECT_FALSE(plain.demonstration);
    EXPECT_FALSE(plain.compact);
    EXPECT_FALSE(plain.roofView);
    EXPECT_EQ(plain.sectionCounter, 0);
    // A missing project is refused when it is asked for, not when the context is created.
    EXPECT_EQ(sentenceOf([&] { plain.project(); }), "Bericht: Das Ergebnis enthält kein Projekt.");

    Json result = loadResultFixture("rooftop");
    result["project"]["installer"] = Json::object({{"name", "Alt"}});
    // Kept to show that the installer is replaced only in the project the context derives; the
    // stored result stays as it was handed in.
    const Json before = result;
    ReportContext context = contextOf(result);
    EXPECT_EQ(context.project()["installer"], kProfile);
    EXPECT_EQ(context.result, before);
    // Equal addresses mean that repeated calls return one and the same object instead of a fresh
    // copy.
    EXPECT_EQ(&context.project(), &context.project());
    EXPECT_TRUE(context.firstYearTotals().contains("pv"));
    EXPECT_TRUE(context.mainEconomics().contains("rows"));

    Json noMain = result;
    // The main economics come from the "mittel" scenario, so removing that one entry is enough for
    // a refusal.
    noMain["results"].erase("mittel");
    ReportContext broken = contextOf(noMain);
    EXPECT_EQ(sentenceOf([&] { broken.mainEconomics(); }),
              "Bericht: Das Ergebnis enthält keine Wirtschaftlichkeit des Szenarios \"mittel\".");
    Json totalsText = result;
    // A value of the wrong type is refused with the same kind of sentence as a missing one, before
    // a reader tries to look up fields in it.
    totalsText["year1"]["totals"] = "viel";
    ReportContext text = contextOf(totalsText);
    EXPECT_EQ(sentenceOf([&] { text.firstYearTotals(); }),
              "Bericht: Das Ergebnis enthält keine Jahreswerte des ersten Betriebsjahres.");
}

// Noto Sans has no minus sign and no arrow: they come from Noto Sans Math,
// so the reader sees "−" and "→" and no empty box.
TEST(ReportContext, MinusSignAndArrowAreDrawn) {
    ReportContext context = contextOf(loadResultFixture("rooftop"));
    ReportBuild build(context, {"Zeichen", "Vantero", "", ""});
    build.addReportPages({reportParagraph(context, "Temperatur −10 °C · Erzeugung → H1")});
    const std::string pdf = savePdfDocument(build.document());
    // An embedded subset is listed with a tag and a plus sign before the font name. The trailing
    // space ends the name, so a longer font name would not match.
    EXPECT_NE(popplerOutput(pdf, "pdffonts").find("+NotoSansMath-Regular "), std::string::npos);
    // Text extraction must give the same characters back, so the signs stay searchable and can be
    // copied even though they come from a second font.
    EXPECT_NE(popplerOutput(pdf, "pdftotext {} -").find("Temperatur −10 °C · Erzeugung → H1"), std::string::npos);
}

TEST(ReportContext, WithCurrentInstallerLeavesTheCallerUntouched) {
    const Json project = Json::object({{"installer", {{"name", "Alt"}}}, {"meta", {{"projectNo", "1"}}}});
    // Only the installer is exchanged in the returned copy. Other fields such as "meta" are
    // carried over, and the project passed in keeps its old installer.
    const Json copy = withCurrentInstaller(project, kProfile);
    EXPECT_EQ(copy["installer"], kProfile);
    EXPECT_EQ(copy["meta"], project["meta"]);
    EXPECT_EQ(project["installer"]["name"], "Alt");
}

TEST(ReportContext, PricesAvailableNeedsBoth) {
    Json result = loadResultFixture("rooftop");
    // The fixture has to start with confirmed prices, or the cases expecting false would pass for
    // the wrong reason.
    ASSERT_TRUE(arePricesConfirmed(result["project"]));
    struct Case {
        const char* name;
        bool confirmed;
        // Held as JSON so that the text "true" can be tried as well: only the boolean true counts
        // as available.
        Json available;
        bool expected;
    };
    const Case cases[] = {{"both", true, true, true},
                          {"not available", true, false, false},
                          {"available as text", true, "true", false},
                          {"not confirmed", false, true, false}};
    for (const Case& c : cases) {
        Json r = result;
        r["results"]["mittel"]["econ"]["available"] = c.available;
        // An empty review mark is enough to make the prices count as unconfirmed.
        if (!c.confirmed) r["project"]["economics"]["priceReview"] = "";
        ReportContext context = contextOf(r);
        EXPECT_EQ(areReportPricesAvailable(context), c.expected) << c.name;
    }
    // Unconfirmed prices never read the economics.
    Json noEcon = result;
    noEcon["project"]["economics"]["priceReview"] = "";
    // Without results the main economics would be refused with an error, so a plain false shows
    // that the confirmation is checked first.
    noEcon.erase("results");
    ReportContext context = contextOf(noEcon);
    EXPECT_FALSE(areReportPricesAvailable(context));
}

TEST(ReportContext, ParkStorageAndInstallationType) {
    Json park = loadResultFixture("ground-park-market");
    park["project"]["groundPark"]["market"]["storage"] = Json::object({{"enabled", true}, {"capacityKwh", 500}});
    ReportContext enabled = contextOf(park);
    // The storage is optional, so it is asserted before it is dereferenced below.
    ASSERT_TRUE(parkMarketStorage(enabled));
    EXPECT_EQ((*parkMarketStorage(enabled))["capacityKwh"], 500);
    Json off = park;
    // Storage that is present but switched off counts as no storage, just as in a project without
    // a ground park market.
    off["project"]["groundPark"]["market"]["storage"]["enabled"] = false;
    ReportContext disabled = contextOf(off);
    EXPECT_FALSE(parkMarketStorage(disabled));
    ReportContext rooftop = contextOf(loadResultFixture("rooftop"));
    EXPECT_FALSE(parkMarketStorage(rooftop));

    struct Case {
        Json type;
        const char* label;
    };
    // An unknown type such as "carport" falls back to the rooftop label, and so does a project
    // without any type.
    for (const Case& c : {Case{"rooftop", "Dachanlage"}, Case{"ground", "Freiflächenanlage"},
                          Case{"balcony", "Balkonkraftwerk"}, Case{"carport", "Dachanlage"}})
        EXPECT_EQ(installationTypeLabel({{"system", {{"installationType", c.type}}}}), c.label) << c.type;
    EXPECT_EQ(installationTypeLabel(Json::object()), "Dachanlage");
}

// Puts an active quote into the project and stamps it with the fingerprints of that same project,
// which makes it count as current. Changes to the project belong before this call, since later
// ones may no longer match the stored fingerprints.
Json withActiveQuote(Json result, Json offer, Json additionalCents) {
    Json& project = result["project"];
    Json active = Json::object({{"quote", {{"payload", {{"offer", std::move(offer)}}}}}});
    // A null amount leaves the field out altogether, which lets a test cover a quote without
    // additional costs.
    if (!additionalCents.is_null()) active["additionalCents"] = additionalCents;
    project["quoteRoundtrip"] = defaultQuoteRoundtrip();
    project["quoteRoundtrip"]["active"] = active;
    // The fingerprints come last, once the quote is in its place in the project.
    project["quoteRoundtrip"]["active"]["technicalSha256"] = computeTechnicalFingerprint(project);
    project["quoteRoundtrip"]["active"]["costSha256"] = computeCostFingerprint(project);
    return result;
}

TEST(ReportContext, OfferBasisLine) {
    // With an empty number the line says "Angebotsentwurf" instead, and the timestamp is shortened
    // to the day, 04.03.2025.
    const Json offer = Json::object(
        {{"number", ""}, {"revision", 3}, {"date", "2025-03-04T09:30:00Z"}, {"companyName", "Sonnenbau GmbH"}});
    // 123456 cents are 1,234.56 euros, printed as whole euros: 1.235 €.
    Json result = withActiveQuote(loadResultFixture("rooftop"), offer, 123456);
    ReportContext context = contextOf(result);
    ASSERT_TRUE(isActiveQuoteCurrent(context.project()));
    const auto lines = offerBasisLines(context);
    ASSERT_EQ(lines.size(), 1u);
    // The expected word follows the fixture's own price basis, so the test holds for net and gross
    // fixtures alike.
    const std::string net = textIs(result["project"]["economics"]["priceBasis"], "net") ? "Nettopreise" : "Bruttopreise";
    EXPECT_EQ(lines[0]->text, "Investitionsbasis: Quotara · Angebotsentwurf · Stand 3 vom 04.03.2025 · Sonnenbau GmbH. " +
                                  net +
                                  " nach Rabatt; nicht gewählte Optionen sind nicht enthalten. Zusätzliche "
                                  "Anlagenkosten außerhalb des Angebots: 1.235 €.");
    EXPECT_EQ(lines[0]->fontSize, 10);

    Json numbered = offer;
    numbered["number"] = "A-77";
    // Without an additional amount the sentence is still complete and names 0 €.
    ReportContext noCents = contextOf(withActiveQuote(loadResultFixture("rooftop"), numbered, nullptr));
    const std::string text = offerBasisLines(noCents).at(0)->text;
    // Finding the text at position 0 makes this a check of the beginning: the offer number now
    // stands where the draft wording was.
    EXPECT_EQ(text.rfind("Investitionsbasis: Quotara · A-77 · Stand 3", 0), 0u);
    EXPECT_NE(text.find("Angebots: 0 €."), std::string::npos);

    Json badDate = offer;
    // A date that cannot be read stops the line with a sentence for the reader and is not printed
    // as it stands.
    badDate["date"] = "gestern";
    ReportContext bad = contextOf(withActiveQuote(loadResultFixture("rooftop"), badDate, 0));
    EXPECT_EQ(sentenceOf([&] { offerBasisLines(bad); }), "Angebot: Das Angebotsdatum ist kein gültiges Datum.");

    ReportContext none = contextOf(loadResultFixture("rooftop"));
    // Without an active quote there is no line at all, not an empty one.
    EXPECT_TRUE(offerBasisLines(none).empty());
}

TEST(ReportContext, MonthlyChartSpansTheTextWidth) {
    ReportContext context = contextOf(loadResultFixture("rooftop"));
    BlockPtr block = monthlyEnergyChartBlock(context);
    const Fragment f = PageLayout(*sharedTheme().fonts).layout(*block, 511);
    const auto images = itemsOf(f.items, PageItem::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0]->rect.w, 511, 1e-9);
    // The chart keeps its ratio of 840 to 280 at any width: 511 wide gives about 170.33 high.
    EXPECT_NEAR(images[0]->rect.h, 511.0 * 280 / 840, 1e-9);
    const auto texts = itemsOf(f.items, PageItem::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->fontSize, 8);
    // The caption starts 8 below the image and is centred on the text width, at 255.5.
    EXPECT_NEAR(texts[0]->rect.y, images[0]->rect.h + 8, 1e-9);
    EXPECT_NEAR(texts[0]->rect.x + texts[0]->rect.w / 2, 511.0 / 2, 1e-6);

    // Every font the SVG names is drawn with the regular document font.
    ReportBuild build(context, {"Diagramm", "Vantero", "", ""});
    build.addReportPages({block});
    const std::string pdf = savePdfDocument(build.document());
    const std::string fonts = popplerOutput(pdf, "pdffonts");
    EXPECT_NE(fonts.find("+NotoSans-Regular "), std::string::npos) << fonts;
    // Neither the bold face nor a system fallback font may turn up, as that would mean the chart
    // text was not mapped to the regular font.
    EXPECT_EQ(fonts.find("NotoSans-Bold"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("DejaVu"), std::string::npos) << fonts;
    EXPECT_EQ(inkedPageCount(pdf), 1);

    Json broken = loadResultFixture("rooftop");
    // Monthly values of the wrong shape are refused while the block is built, before any layout.
    broken["year1"]["monthly"] = Json::object();
    ReportContext bad = contextOf(broken);
    EXPECT_THROW(monthlyEnergyChartBlock(bad), FormatError);
}

}  // namespace
}  // namespace vantero
