// One document holding every page group of the detailed and the short
// report, read back with pdftotext.
#include <gtest/gtest.h>

#include "engine/energy/price_status.hpp"
#include "report_pages_fixture.hpp"
#include "reports/economics_pages.hpp"
#include "reports/evidence_pages.hpp"
#include "reports/ggv_pages.hpp"
#include "reports/model_pages.hpp"
#include "reports/plant_pages.hpp"
#include "reports/short_report.hpp"
#include "reports/uncertainty_pages.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// The rooftop fixture with the worked examples of the pages built in.
Json workedExampleResult() {
    Json result = loadResultFixture("rooftop");
    Json& project = result["project"];
    // A zero module count and a zero inverter power are read back as words, "Modulanzahl nicht
    // bestimmt" and "keine AC-Grenze vorgegeben".
    project["system"]["moduleCount"] = 0;
    project["system"]["inverterKw"] = 0;
    // Without this key the PDF has to say "Wetterquelle: noch nicht dokumentiert."
    project["location"].erase("source");
    // Has to be in the result before the context is made, because pagesContext takes the installer
    // from the project at that moment.
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}, {"email", "info@sonnenbau.de"}});
    // With both interval fields gone the report must still speak of an hourly balance in 60-minute
    // intervals. The 8760 intervals set below fit that: 365 days of 24 hours.
    result["year1"].erase("intervalMinutes");
    result["year1"].erase("intervalModel");
    // Printed with one decimal, 12.34 reads back as 12,3 kWh; the residual of 0.000123 below
    // shrinks to 0,00 kWh at two.
    result["year1"]["totals"]["gridCharge"] = 12.34;
    result["year1"]["totals"]["balance"] = Json::object({{"intervals", 8760}, {"maxEnergyResidualKwh", 0.000123}});
    // A missing payback year is what leads to "Nicht innerhalb von 25 Jahren" in the PDF.
    result["results"]["mittel"]["econ"].erase("paybackYearProject");
    // Several of these values are read back in the test below: the component's sigma 2.5 as "2,50
    // %", its kind persistent as "dauerhaft", the annual correlation as "zeitlich 0,25." and the
    // ten years as "Mittel 10 Jahre".
    result["uncertainty"] = Json::object(
        {{"energyBasis", "PV-Energie"}, {"source", "Gutachten"}, {"normalizationFactor", 1.0},
         {"singleYear", Json::object({{"p50Kwh", 10000}, {"p90Kwh", 9000}, {"sigmaPercent", 7}})},
         {"meanYears", Json::object({{"p50Kwh", 10000}, {"p90Kwh", 9500}, {"sigmaPercent", 3}})},
         {"years", 10},
         {"components", Json::array({Json::object({{"id", "u-1"}, {"name", "Modell"}, {"sigmaPercent", 2.5}, {"kind", "persistent"}, {"source", "Hersteller"}})})},
         {"correlationSource", "Annahme"}, {"annualCorrelation", 0.25}, {"correlations", Json::array()},
         {"method", "Normalverteilung."}, {"limits", "Keine Garantie."}});
    // The row balances exactly, 100 - 0.005 = 99.995, but both small figures lie on a tie at two
    // decimals, so the printed row need not add up. The PDF is expected to say
    // "Rundungsdifferenzen möglich."
    result["yieldAudit"]["rows"].push_back(
        Json::object({{"label", "Grenzverlust"}, {"beforeKwh", 100}, {"deltaKwh", -0.005}, {"afterKwh", 99.995}}));
    confirmPriceReview(result["project"]);  // `project` dangles once keys were added
    return result;
}

TEST(ReportPagesDocument, EveryGroupReadsBackFromThePdf) {
    ReportContext context = pagesContext(workedExampleResult());
    ReportBuild build(context, {"Kundenbericht", "Vantero", "", ""});
    const std::string weather = reportWeatherSourceText(context.project());
    // The headings are recorded in the order of these calls, and the comparison below checks that
    // order too. Thirteen calls give eleven headings: the short report brings two, and some
    // sections record none for this result, so a new heading in any of them fails the test.
    addShortCustomerReport(build, nullptr);
    addPlantAndConsumptionSection(build);
    addAnnualEnergySection(build);
    addUncertaintyAndCalculationBasisPages(build);
    addConnectionAndPhaseSection(build);
    addEconomicsSection(build);
    addScenarioComparisonSection(build, weather);
    addPaymentOverviewSection(build);
    addProductsAndCostsSection(build);
    addBifacialSection(build);
    addSiteDataAndShadingSection(build);
    addYieldAuditSections(build);
    addMountingExchangeSection(build);

    std::vector<std::string> headings;
    for (const BlockPtr& h : build.recordedHeadings()) headings.push_back(h->outlineTitle);
    const std::vector<std::string> expected = {"Ihre Solaranlage auf einen Blick",
                                               "Ihr nächster Schritt",
                                               "Anlage und Verbrauch",
                                               "Energie im Jahresverlauf",
                                               "Ertragsunsicherheit · P50/P90",
                                               "Berechnungsgrundlagen und Intervallbilanz",
                                               "Anschluss & Phasenvergleich",
                                               "Wirtschaftlichkeit",
                                               "Drei Szenarien im Vergleich",
                                               "Zahlungsübersicht",
                                               "Vom Modul bis zur nutzbaren Energie"};
    EXPECT_EQ(headings, expected);

    // pdfText turns line breaks and page breaks into single blanks, so a phrase is found even
    // where the layout wrapped it between two words.
    const std::string pdf = pdfText(build.document());
    for (const char* text : {"Netzladung in den Speicher: 12,3 kWh", "0,00 kWh", "Stündliche Energiebilanz",
                             "Mittel 10 Jahre", "2,50 %", "dauerhaft", "zeitlich 0,25.", "60-Minuten-Intervallen bilanziert.",
                             "EU JRC · PVGIS SARAH-2, hinterlegte Monatswerte", "Modulanzahl nicht bestimmt",
                             "keine AC-Grenze vorgegeben", "Nicht innerhalb von 25 Jahren",
                             "Sonnenbau GmbH · info@sonnenbau.de", "Wetterquelle: noch nicht dokumentiert.",
                             "Bilanzrest: 0,00 kWh.", "Grenzverlust", "Rundungsdifferenzen möglich."}) {
        EXPECT_TRUE(contains(pdf, text)) << text;
    }
}

TEST(ReportPagesDocument, SharedSupplyAndOpenPricesReadBack) {
    Json result = loadResultFixture("ggv");
    // Without the price review the prices count as open, which the texts "Preise noch offen" and
    // "Preise offen" below depend on.
    result["project"]["economics"].erase("priceReview");
    // The line total is 3 x 0.125 = 0.375, which has to appear as 0,38.
    result["project"]["offerItems"] =
        Json::array({Json::object({{"sku", ""}, {"name", "Klemme"}, {"quantity", 3}, {"unit", "Stk"}, {"price", 0.125}})});
    ReportContext context = pagesContext(result);
    ReportBuild build(context, {"Kundenbericht", "Vantero", "", ""});
    addGgvSupplySection(build);
    addGgvOperatorSection(build);
    addGgvImplementationSection(build);
    addOpenPricesSection(build);
    addProductsAndCostsSection(build);
    const std::string pdf = pdfText(build.document());
    for (const char* text : {"Gemeinschaftliche Gebäudeversorgung", "Betreiberwirtschaftlichkeit noch offen.",
                             "Rechtsgrundlage: § 42b EnWG", "Preise noch offen", "0,38",
                             "Preise offen: Die aufgeführten Positionen"}) {
        EXPECT_TRUE(contains(pdf, text)) << text;
    }
    // pdftotext returns the visible text without link targets, so the link is looked for in the
    // saved bytes, where a PDF web link carries the name /URI.
    const std::string bytes = savePdfDocument(build.document());
    EXPECT_TRUE(contains(bytes, "/URI")) << "the law text is a web link";
}

}  // namespace
}  // namespace vantero
