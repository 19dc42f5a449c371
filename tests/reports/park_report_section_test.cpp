// The park section "Elektrische Infrastruktur & Vermarktung": its blocks for
// a table of parks, and the section laid out, saved and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "design/cable_run.hpp"
#include "parks/park_report_section.hpp"
#include "report_pages_fixture.hpp"
#include "reports/customer_report.hpp"
#include "reports/page_frame.hpp"
#include "support/format_failure.hpp"
#include "support/park_sheet_fixtures.hpp"

namespace vantero {
namespace {

using namespace testing_support;
using namespace park_sheet_fixtures;

// An MV park with two stations and three groups; group 3 names no station
// of the park, group 2 a cable id without a cable.
Json reportPark() {
    // Starts from a consistent park and spoils single references in it, so one fixture covers
    // linked and broken records side by side. Each change below is picked up again by an expected
    // text in the tests.
    Json project = mvPark(2, 3);
    Json& park = project["groundPark"];
    // Group 3 then falls back to the text "Gruppenkabel > NS-Sammelpunkt.", the same ending a park
    // without stations gives.
    park["blocks"][2]["stationId"] = "weg";
    // Group 2 keeps its station, so its line reads "Leitung offen > Station 2.": the cable is
    // reported as open while the target is still named.
    park["blocks"][1]["acCableId"] = "fehlt";
    // Surface 5 does not resolve to a surface of the park, so this allocation becomes a row named
    // "Teilfläche fehlt" instead of being dropped. It is appended last and therefore shows up as
    // row 2 of the first group's table.
    park["blocks"][0]["allocations"].push_back(Json::object({{"surface", 5}, {"strings", 2}, {"modulesPerString", 10}}));
    Json& cables = project["electricalDesign"]["cables"];
    // A 3D route of the route study: two points, no laying segments.
    cables[1]["route"] = Json::array({Json::array({0.0, 0.0, 0.0}), Json::array({300.0, 400.0, 0.0})});
    // The two route points lie √(300² + 400²) = 500 apart, which the cable table prints as "500,00
    // m". The source becomes the second line of the same row's route cell, below "3D-Trasse".
    cables[1]["source"] = "Trassenstudie";
    cables[1]["material"] = "al";
    // Together with the material this gives "Aluminium 150 mm²", which sets this cable apart from
    // one still listed as "Kupfer 6 mm²".
    cables[1]["section"] = 150;
    // A cable that belongs to nothing of the park.
    cables.push_back(cable("fremd", "Fremdkabel", 400.0));
    return project;
}

// All keys get the same amount because the tests look for labels, not figures. The curtailment is
// not zero either, so when the fixed-price case lacks that row, a zero amount cannot be the
// reason.
Json totals() {
    Json t = Json::object();
    for (const char* key : {"parkPvBeforeLosses", "parkGridImport", "parkFeedIn", "parkMarketCurtail",
                            "parkStorageCharge", "parkStorageDischarge", "parkStorageLoss", "parkStorageAuxLoad",
                            "parkStorageDelta", "parkStorageEndSoc"}) {
        t[key] = 1234.567;
    }
    return t;
}

// The year row is filled in whatever the flag says. If the payment table is missing with available
// = false, that follows from the flag and not from empty rows.
Json economics(bool available) {
    return Json::object({{"available", available},
                         {"rows", Json::array({Json::object({{"year", 1},
                                                             {"contractTariffCt", 7.1},
                                                             {"feedRevenue", 10000.0},
                                                             {"marketingFee", 120.5},
                                                             {"parkImportCost", 80.25},
                                                             {"decommissioning", 0.0}})})}});
}

// Reduces each table to its first header cell, in block order, so that one comparison checks which
// tables exist, how many there are and in what sequence. The cell texts end in a newline, which
// the expected values must include.
std::vector<std::string> tableHeaders(const std::vector<BlockPtr>& blocks) {
    std::vector<std::string> out;
    for (const Block* t : tablesOf(blocks)) out.push_back(cellText(t->headerCells.front()));
    return out;
}

TEST(ParkReportSection, BlocksForATableOfParks) {
    struct Case {
        const char* name;
        Json project;
        bool withTotals;
        // Three states: no value passes no economics at all, false passes a record marked
        // unavailable, true passes a usable one. The last two differ only in the flag.
        std::optional<bool> economicsAvailable;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        // The complete list in order, not a selection: an extra, missing or moved table fails the
        // case.
        std::vector<std::string> headers;
    };
    // A copy that differs from the fixed-price park in the contract only.
    Json market = reportPark();
    market["groundPark"]["contract"] = Json::object({{"kind", "market"}});
    // Five tables are common to the cases: the connection, one per group for the three groups, and
    // the cables. Totals add "Energiestrom" and available economics add "Jahr", which makes 5, 7
    // and 6 tables for the three cases.
    const std::vector<Case> cases = {
        {"installation report: neither totals nor economics",
         reportPark(),
         false,
         std::nullopt,
         {"Elektrische Infrastruktur & Vermarktung", "Trafostationen", "Zugeordnete Kabeltrassen", "Modellabgrenzung",
          "Teilfläche fehlt", "Leitung offen", "NS-Sammelpunkt", "Erfasste Länge", "3D-Trasse\nTrassenstudie",
          "Festpreis für die tatsächlich eingespeiste Energie"},
         {"Energiebilanz · erstes Jahr, mittleres Szenario", "Vertrag und Parkkosten in der Zahlungsbilanz",
          "Fremdkabel"},
         {"Anschluss / Vertrag / zusätzliche Kosten\n", "Elektrische Teilfläche\n", "Elektrische Teilfläche\n",
          "Elektrische Teilfläche\n", "Leitung\n"}},
        {"customer report, fixed price",
         reportPark(),
         true,
         true,
         {"Energiebilanz · erstes Jahr, mittleres Szenario", "Vertrag und Parkkosten in der Zahlungsbilanz"},
         {"Davon preisbedingte Abregelung", "Restladung am Jahresende"},
         {"Anschluss / Vertrag / zusätzliche Kosten\n", "Elektrische Teilfläche\n", "Elektrische Teilfläche\n",
          "Elektrische Teilfläche\n", "Leitung\n", "Energiestrom\n", "Jahr\n"}},
        {"market contract, economics not available",
         market,
         true,
         false,
         {"Davon preisbedingte Abregelung", "Änderung gespeicherter Energie", "Restladung am Jahresende",
          "8.760 aufeinanderfolgende Stunden in MEZ"},
         {"Vertrag und Parkkosten in der Zahlungsbilanz"},
         {"Anschluss / Vertrag / zusätzliche Kosten\n", "Elektrische Teilfläche\n", "Elektrische Teilfläche\n",
          "Elektrische Teilfläche\n", "Leitung\n", "Energiestrom\n"}},
    };
    for (const Case& c : cases) {
        ReportContext context = fontContext();
        // The totals and the economics are named locals because the section receives their
        // addresses; they have to live until the call below has returned.
        const Json t = totals();
        const Json e = c.economicsAvailable ? economics(*c.economicsAvailable) : Json();
        const auto blocks = buildParkInfrastructureReportSection(c.project, context, c.withTotals ? &t : nullptr,
                                                                 c.economicsAvailable ? &e : nullptr);
        const std::string texts = blockTexts(blocks);
        for (const std::string& text : c.present) EXPECT_TRUE(contains(texts, text)) << c.name << ": " << text;
        for (const std::string& text : c.absent) EXPECT_FALSE(contains(texts, text)) << c.name << ": " << text;
        // The text checks above would still pass if a table appeared twice or in the wrong place;
        // this one would not.
        EXPECT_EQ(tableHeaders(blocks), c.headers) << c.name;
        EXPECT_EQ(blocks.front()->text, "Elektrische Infrastruktur & Vermarktung");
    }
}

TEST(ParkReportSection, TextsOfGroupsStationsAndCables) {
    ReportContext context = fontContext();
    const auto blocks = buildParkInfrastructureReportSection(reportPark(), context);
    const std::string texts = blockTexts(blocks);
    // The first entry is the path for the whole park. Then come group 1 with cable and station,
    // group 2 with the open cable, group 3 without a known station, and the station and cable
    // texts. Numbers are expected in German notation, such as 110,00 and 20.000.
    for (const char* text : {
             "Teilflächen / Strings > Wechselrichtergruppe > Gruppenleitung > Trafostation (MS) > MS-Abgang > "
             "Sammelpunkt > Sammelkabel > Übergabestation",
             "Gruppe b1 · 4 × SG 110",
             "110,00 kW AC je Gerät; DC-Leitungsverlust 1,5 %. Gruppenkabel > Station 1. Quelle: Datenblatt WR",
             "DC-Leitungsverlust 1,5 %. Leitung offen > Station 2.",
             "Gruppenkabel > NS-Sammelpunkt.",
             "Station 1 · Kompaktstation · 630 kVA · cos φ 0,95\nP0 0,80 kW; Pk 6,50 kW bei Nennlast. Abgang: MS-Kabel. "
             "Quelle: Datenblatt s1",
             "Sammelkabel\nAnfang col > Ende col",
             "20.000 V\nKupfer 6 mm²",
         }) {
        EXPECT_TRUE(contains(texts, text)) << text;
    }
    // Allocation rows: name, strings and modules per string as stored, the product cut to a whole number.
    const Block* first = tablesOf(blocks).at(1);
    // Table 0 is the connection table, so table 1 belongs to the first group. Its third row is the
    // allocation that reportPark() appends. The check is an ASSERT because the rows are indexed
    // right after it.
    ASSERT_EQ(first->rows.size(), 3u);
    EXPECT_EQ(cellText(first->rows[0][0]), "Feld Nord\n");
    EXPECT_EQ(cellText(first->rows[1][1]), "3,5\n");
    EXPECT_EQ(cellText(first->rows[1][3]), "7\n");
    EXPECT_EQ(cellText(first->rows[2][0]), "Teilfläche fehlt\n");
    // Cables in the order of the cable list, each once; the foreign one left out.
    const Block* cables = tablesOf(blocks).back();
    // The cable table is the last one only because this call passes neither totals nor economics;
    // their tables would follow it. Row 1 is the cable that reportPark() gives a route, a source
    // and a new conductor.
    ASSERT_EQ(cables->rows.size(), 5u);
    EXPECT_EQ(cellText(cables->rows[1][3]), "3D-Trasse\nTrassenstudie\n");
    // The voltage whole, the conductor in words.
    EXPECT_EQ(cellText(cables->rows[1][1]), "20.000 V\nAluminium 150 mm²\n");
    // Row 0 has no 3D route, so the section names the recorded length as the origin of its figure.
    EXPECT_EQ(cellText(cables->rows[0][3]), "Erfasste Länge\n");
    // 500 m of 3D route with the record's allowance.
    EXPECT_EQ(cellText(cables->rows[1][2]), "500,00 m\n");
}

TEST(ParkReportSection, ParkWithoutStationsHasNoStationBlock) {
    // The station list is empty, while one group remains, so the cable part and the group's path
    // still have something to show.
    Json project = parkProject("lv", Json::array(), Json::array({block("b1", "")}));
    ReportContext context = fontContext();
    const auto blocks = buildParkInfrastructureReportSection(project, context);
    const std::string texts = blockTexts(blocks);
    // The trailing newline ties the search to a text that ends with this word, as the block's
    // heading does.
    EXPECT_FALSE(contains(texts, "Trafostationen\n"));
    EXPECT_TRUE(contains(texts, "Zugeordnete Kabeltrassen"));
    EXPECT_TRUE(contains(texts, "Gruppenkabel > NS-Sammelpunkt."));
}

TEST(ParkReportSection, CableFailureEndsTheSection) {
    // A laying segment that cannot be evaluated: the section passes the
    // cable evaluation's sentence on and builds nothing.
    Json project = reportPark();
    // A reference into the project, so the direct evaluation and the section below see the same
    // broken cable.
    Json& cable = project["electricalDesign"]["cables"][0];
    cable["segments"] = Json::array({Json::object()});
    // The expected sentence comes from the evaluation itself, so rewording it does not break this
    // test.
    const std::string expected = sentenceOf([&] { evaluateCableRun(cable); });
    // Without this guard, two empty sentences would compare equal and the test would pass although
    // nothing had failed.
    ASSERT_FALSE(expected.empty());
    ReportContext context = fontContext();
    EXPECT_EQ(sentenceOf([&] { buildParkInfrastructureReportSection(project, context); }), expected);
}

TEST(ParkReportSection, SavedPdfReadsBackAndDrawsTheOverview) {
    ReportContext context = pagesContext(Json::object({{"project", reportPark()}}));
    DocumentInfo info;
    info.title = "Park";
    ReportBuild build(context, info);
    const Json t = totals();
    const Json e = economics(true);
    // Takes the project back out of the context, as the report does, and passes both optional
    // parts so that the longest form of the section is laid out.
    build.addReportPages(buildParkInfrastructureReportSection(context.project(), context, &t, &e));
    const std::string pdf = savePdfDocument(build.document());
    const std::string text = pdfText(build.document());
    // The parts range from the section's heading through its tables to the labels of the overview
    // drawing, so a block lost during layout or saving shows up here.
    for (const char* part : {"Elektrische Infrastruktur & Vermarktung", "DC-/AC-Struktur · radiales Sammelnetz",
                             "Zugeordnete Kabeltrassen", "Energiebilanz · erstes Jahr, mittleres Szenario",
                             "Modellabgrenzung", "Solarpark · elektrische Übersicht", "U-P2 / E1"}) {
        EXPECT_TRUE(contains(text, part)) << part;
    }
    // A lower bound, so that shifts in the layout do not fail the test as long as at least two
    // pages carry visible content.
    EXPECT_GE(inkedPageCount(pdf), 2);
    // Writes the PDF to the path in this variable for viewing by eye; nothing is written when it
    // is unset. Binary mode keeps the bytes from being altered by newline translation.
    if (const char* out = std::getenv("VANTERO_PARK_SECTION_PDF")) std::ofstream(out, std::ios::binary) << pdf;
}

TEST(ParkReportSection, DetailedCustomerReportOfAParkCarriesTheSection) {
    ReportContext context = pagesContext(loadResultFixture("ground-park-market"));
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    // Collects the texts of the headings recorded while the pages were added, so the section is
    // found as a heading and not just as words somewhere in the PDF.
    std::vector<std::string> headings;
    for (const BlockPtr& h : build.recordedHeadings()) headings.push_back(h->text);
    EXPECT_NE(std::find(headings.begin(), headings.end(), "Elektrische Infrastruktur & Vermarktung"), headings.end());
    const std::string text = pdfText(build.document());
    // The customer report passes the totals and the economics on.
    EXPECT_TRUE(contains(text, "Energiebilanz · erstes Jahr, mittleres Szenario"));
    // The table of cases above expects this row for a market contract and not for the fixed price,
    // so it also shows that the contract reaches the section.
    EXPECT_TRUE(contains(text, "Restladung am Jahresende"));
}

}  // namespace
}  // namespace vantero
