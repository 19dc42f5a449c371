// The detailed customer report of a full-feed-in ground park, calculated
// from a complete park: its saved pages carry the park section and its
// figures and none of a home's pages and texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "report_pages_fixture.hpp"
#include "reports/customer_report.hpp"
#include "reports/short_report.hpp"
#include "support/calculated_park.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using namespace testing_support;

const Json& calculatedPark() {
    static const Json result = park_fixtures::calculatedFullFeedInPark(loadReferenceData(assetsDirectory()));
    return result;
}

// The pages of the saved detailed report as laid out (a table row reads as
// one line), white space runs made single blanks; VANTERO_PARK_REPORT_PDF
// keeps the file.
const std::vector<std::string>& reportPages() {
    static const std::vector<std::string> pages = [] {
        ReportContext context = pagesContext(calculatedPark());
        const std::string pdf = buildCustomerReportDocument(context);
        if (const char* out = std::getenv("VANTERO_PARK_REPORT_PDF")) std::ofstream(out, std::ios::binary) << pdf;
        std::vector<std::string> out(1);
        bool blank = false;
        for (char c : popplerOutput(pdf, "pdftotext -layout {} -")) {
            if (c == '\f') {
                out.emplace_back();
                blank = false;
            } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
                if (!blank) out.back() += ' ';
                blank = true;
            } else {
                out.back() += c;
                blank = false;
            }
        }
        if (out.back().find_first_not_of(' ') == std::string::npos) out.pop_back();
        return out;
    }();
    return pages;
}

TEST(ParkCustomerReport, SavedPagesCarryTheParkSectionAndNoHomeTexts) {
    const std::string text = joined(reportPages());
    // The park's figures as a person reads them: stations, the medium-voltage connection, the cable and
    // transformer losses and the contract, from the calculated first year.
    const Json& totals = calculatedPark()["year1"]["totals"];
    for (const std::string& part :
         {std::string("Netz / Einspeisegrenze Mittelspannung · 200,00 kW"),
          std::string("Station 1 · Trafo · 250 kVA"), std::string("P0 0,40 kW; Pk 2,50 kW bei Nennlast"),
          "AC-Leitungsverluste inkl. Sammelnetz " + formatReportNumber(totals["parkCableLoss"], 2),
          "Trafoverluste inkl. Leerlauf " + formatReportNumber(totals["parkTransformerLoss"], 2),
          "Vergütbare Netzeinspeisung " + formatReportNumber(totals["feed"], 2),
          std::string("7,10 ct/kWh · 20 Jahre"), std::string("Einspeisung im 1. Jahr")}) {
        EXPECT_TRUE(contains(text, part)) << part;
    }
    EXPECT_GT(readNumber(totals["parkCableLoss"]), 1000.0);
    // Headed as every customer report: the installer in the page header, the
    // customer ("Kunde / Projektname" of the wizard) on the cover.
    const std::string& cover = reportPages().front();
    EXPECT_TRUE(contains(cover, "Vantero · Sonnenbau GmbH")) << cover;
    EXPECT_TRUE(contains(cover, "Energiegenossenschaft Nord eG")) << cover;
    for (const char* part : {"Photovoltaik, Netzeinspeisung und Wirtschaftlichkeit", "Einspeisung im 1. Jahr",
                             "Elektrische Infrastruktur & Vermarktung", "Trafostationen", "Station 1",
                             "Zugeordnete Kabeltrassen", "Mittelspannung", "Energiebilanz · erstes Jahr",
                             "AC-Leitungsverluste inkl. Sammelnetz", "Trafoverluste inkl. Leerlauf",
                             "Vertrag und Parkkosten in der Zahlungsbilanz", "Festpreis / je eingespeister kWh",
                             "Der Einspeiseerlös folgt dem Stromabnahmevertrag am Netzanschlusspunkt."}) {
        EXPECT_TRUE(contains(text, part)) << part;
    }
    for (const char* part : {"Autarkie", "Eigenverbrauch", "Ihr vorhandener Zählerschrank", "Dachausrichtung",
                             "Dachflächen", "Strompreis /", "Strompreis 0,00", "Haushalt / Betrieb",
                             "Wärmepumpe / Elektroauto", "Ersparnis", "Anlage und Verbrauch", "phasensaldierend",
                             "Phasensaldierender", "Dachanlagenvergütung"}) {
        EXPECT_FALSE(contains(text, part)) << part;
    }
    // Without storage the park's pages name none, and its contract price is no feed-in tariff.
    for (const char* part : {"Batteriespeicher", "Batteriestrom", "Kapazitätsabnahme", "Speicherverluste",
                             "Speicherinhalt", "Speicherbilanz", "Speicherhilfsverbrauch", "Speicheranschlussdaten",
                             "Einspeisevergütung", "Strompreissteigerung", "unvergüteter Einspeisung"}) {
        EXPECT_FALSE(contains(text, part)) << part;
    }
    for (const char* part : {"Vertragspreis 7,10 ct/kWh", "Preissteigerung Parkbezug / Jahr",
                             "Investition PV / Sonstiges (ohne zusätzlichen"}) {
        EXPECT_TRUE(contains(text, part)) << part;
    }
    // No page is left with only a note that ran over from the one before:
    // header and footer with such a note are some 360 characters.
    for (std::size_t page = 0; page < reportPages().size(); ++page) {
        EXPECT_GT(reportPages()[page].size(), 400u) << "page " << page + 1 << ": " << reportPages()[page];
    }
    // The plant page, in the reading guide and as its heading, is the plant's alone.
    const std::string& guide = reportPages().at(1);
    EXPECT_TRUE(contains(guide, " Anlage 3 ")) << guide;
}

// The short report of the same park speaks of no consumption of its own.
TEST(ParkCustomerReport, ShortReportSpeaksOfNoConsumption) {
    ReportContext context = pagesContext(calculatedPark());
    const std::string text =
        blockTexts(shortReportGlanceBlocks(context, nullptr)) + blockTexts(shortReportNextStepBlocks(context));
    EXPECT_TRUE(contains(text, "Wetter und Preise können abweichen.")) << text;
    for (const char* part : {"Verbrauch und Preise", "Verbrauch und Betriebszeiten", "Belegung und Verbrauch",
                             "Strombedarf", "Eigenverbrauch", "Autarkie"}) {
        EXPECT_FALSE(contains(text, part)) << part;
    }
}

}  // namespace
}  // namespace vantero
