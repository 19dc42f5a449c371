// The shared building supply pages of the detailed report.
#include <gtest/gtest.h>

#include "report_pages_fixture.hpp"
#include "reports/ggv_pages.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Switching the battery off gives the storage row its "Ohne Speicher" wording further down. The
// expected strings pin the whole chain from result JSON through pagesContext and ggvSupplyBlocks
// to the printed German text, so number format, separators and line feeds all count.
TEST(GgvPages, SupplyPageOfTheFixture) {
    Json result = loadResultFixture("ggv");
    result["project"]["battery"]["enabled"] = false;
    ReportContext context = pagesContext(result);
    const auto blocks = ggvSupplyBlocks(context);
    const std::string text = blockTexts(blocks);
    // The page title is broken over two lines with a line feed, while the outline entry carries
    // the same words joined by a space. Whoever rewords one has to reword the other.
    EXPECT_EQ(blocks[0]->text, "Gemeinschaftliche\nGebäudeversorgung");
    EXPECT_EQ(blocks[0]->outlineTitle, "Gemeinschaftliche Gebäudeversorgung");
    EXPECT_TRUE(contains(text, "Familie Beispiel · BSP-001\nMusterweg 1 · 10115 Berlin"));
    EXPECT_TRUE(contains(text, "3 / 4\nTeilnehmende Einheiten"));
    EXPECT_TRUE(contains(text, "Eingabe: Einzelverbräuche der Wohneinheiten. Datenherkunft: Jahresabrechnungen. "
                               "Aufteilung: dynamisch proportional zum Verbrauch."));
    EXPECT_EQ(rowValue(blocks, "Reststrombezug der Teilnehmer"), "5.700 kWh");
    EXPECT_EQ(rowValue(blocks, "Speicher, nutzbare Planungsgröße"), "Ohne Speicher");
    EXPECT_TRUE(contains(text, "Vorplanung")) << "first model note in the note box";
    // The supply group shows the first model note. The note about the static split is expected in
    // the implementation group instead, so this line catches the notes being printed twice.
    EXPECT_FALSE(contains(text, "Aufteilung statisch"));
}

TEST(GgvPages, TheAllocationNamesWhatTheBuildingUsedBesidesTheSharesAndTheCoverOpensWithTheCustomer) {
    Json result = loadResultFixture("ggv");
    // Physical: 10.624 kWh used in the building, 12.872 kWh fed in; the
    // shares take 9.821 kWh and the 803 kWh left count as fed in.
    result["year1"]["totals"]["selfUse"] = 10624;
    result["year1"]["totals"]["feed"] = 12872;
    result["ggv"]["allocated"] = 9821;
    result["ggv"]["unallocated"] = 803;
    // The energy balance has to hold after the move: 12,872 + 803 = 13,675 fed in, and 10,624 +
    // 12,872 equals 9,821 + 13,675, both 23,496 kWh. Change these five figures together or the
    // rows contradict each other.
    result["ggv"]["feed"] = 13675;
    ReportContext context = pagesContext(result);
    const auto blocks = ggvSupplyBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Gebäudestrom den Teilnehmern zugeordnet"), "9.821 kWh");
    EXPECT_EQ(rowValue(blocks, "Im Gebäude genutzt, keinem Teilnehmer zugeordnet"), "803 kWh");
    EXPECT_EQ(rowValue(blocks, "Netzeinspeisung nach Zuteilung"), "13.675 kWh");
    EXPECT_EQ(rowValue(blocks, "Netzeinspeisung"), "<none>") << "the allocation's feed-in is named as such";
    // The cover opens with the customer, not with the planning scope.
    ASSERT_GE(blocks.size(), 2u);
    // The planning scope must still appear somewhere in the group, as the next line checks, but
    // not in the second block, where the cover text starts. The size assertion above stops the
    // test before this index could run past the end.
    EXPECT_FALSE(contains(blocks[1]->text, "Elektrikerplan")) << blocks[1]->text;
    EXPECT_TRUE(contains(blockTexts(blocks), "Elektrikerplan: optionaler Planungsposten nicht ausgewählt"));

    // A result stored before the figure was kept takes it from the physical self use.
    result["ggv"].erase("unallocated");
    // With the stored figure erased, the row has to be derived as selfUse minus allocated: 10,624
    // − 9,821 = 803. Both inputs were set above, so the result matches the stored case exactly.
    ReportContext older = pagesContext(result);
    EXPECT_EQ(rowValue(ggvSupplyBlocks(older), "Im Gebäude genutzt, keinem Teilnehmer zugeordnet"), "803 kWh");
}

TEST(GgvPages, OperatorEconomicsOpenAndUnitsOpen) {
    Json result = loadResultFixture("ggv");
    // ggv is a reference into result, so each edit made through it reaches the next
    // pagesContext(result) call without being written back.
    Json& ggv = result["ggv"];
    ggv.erase("localPriceCt");
    ggv.erase("financial");
    // Price, financial block and the savings of every unit are removed together, because the price
    // sentence, the economics section and the last table column each have their own wording for
    // missing data.
    for (Json& row : ggv["rows"]) row.erase("savings");
    ReportContext context = pagesContext(result);
    const auto blocks = ggvOperatorBlocks(context);
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Gebäudestrompreis: offen."));
    EXPECT_TRUE(contains(text, "Betreiberwirtschaftlichkeit noch offen."));
    EXPECT_TRUE(contains(text, "Teilnehmende Einheiten"));
    const auto tables = tablesOf(blocks);
    // Both size checks are assertions rather than expectations, since the loop below indexes the
    // table and takes the last cell of its rows. The expected "offen\n" ends in a line feed
    // because cellText closes the cell's text with one.
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0]->rows.size(), 3u);
    for (const auto& row : tables[0]->rows) EXPECT_EQ(cellText(row.back()), "offen\n");

    // In building mode the participants are reported as one group instead of unit by unit. Savings
    // are still missing from the rows, so the joint savings sentence has to say that the tariff is
    // open rather than print a sum of zero.
    ggv["inputMode"] = "building";
    ReportContext building = pagesContext(result);
    const std::string together = blockTexts(ggvOperatorBlocks(building));
    EXPECT_TRUE(contains(together, "Teilnehmer zusammen"));
    EXPECT_TRUE(contains(together, "Jährliche Ersparnis beim Strombezug: Tarif noch offen. "));
}

TEST(GgvPages, OperatorEconomicsWithCents) {
    Json result = loadResultFixture("ggv");
    Json& ggv = result["ggv"];
    // Replacing the whole object leaves just these three entries and no payback figure, which is
    // why the payback row reads "Nicht im Betrachtungszeitraum". The amounts are chosen to test
    // cents: 31000.5 must be padded to 31.000,50 and 1234.567 rounded to 1.234,57.
    ggv["financial"] = Json::object({{"investTotal", 31000.5},
                                     {"npvProject", 1234.567},
                                     {"rows", Json::array({Json::object({{"savings", 820.1}, {"feedRevenue", 300}, {"opex", 95.25}})})}});
    ggv["inputMode"] = "building";
    ReportContext context = pagesContext(result);
    const auto blocks = ggvOperatorBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Investition einschließlich GGV-Einrichtung"), "31.000,50 €");
    EXPECT_EQ(rowValue(blocks, "Kapitalwert des Gesamtprojekts"), "1.234,57 €");
    EXPECT_EQ(rowValue(blocks, "Amortisation des Gesamtprojekts"), "Nicht im Betrachtungszeitraum");
    EXPECT_EQ(rowValue(blocks, "Betriebskosten im ersten Jahr"), "95,25 €");
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Gebäudestrompreis: 27,50 ct/kWh."));
    // The expected sentence is built from the fixture's own rows with the report's formatter. It
    // therefore checks that all savings are added up, and stays right when the fixture's savings
    // change.
    double sum = 0;
    for (const Json& row : ggv["rows"]) sum += readNumber(jsonAt(row, "savings"));
    EXPECT_TRUE(contains(text, "Jährliche Ersparnis beim Strombezug: " + formatReportNumber(Json(sum), 2) + " €."));
}

TEST(GgvPages, ImplementationChecksWallboxesAndLaw) {
    Json result = loadResultFixture("ggv");
    Json& ggv = result["ggv"];
    // The wallbox figures agree with each other: 12,000 km at 18.44 kWh per 100 km is 2,212.8 kWh,
    // and 70 % of that charged at home gives about 1,549 kWh. In the table 18.44 is cut to one
    // decimal, 18,4, and the share 0.7 becomes 70 %.
    ggv["wallboxes"] = Json::array({Json::object({{"name", "Wohnung 2"},
                                                  {"kmPerYear", 12000},
                                                  {"kwhPer100km", 18.44},
                                                  {"homeShare", 0.7},
                                                  {"mode", "evening"},
                                                  {"annualKwh", 1549}})});
    result["project"]["offerItems"] =
        Json::array({Json::object({{"name", "Zählerschrank"}, {"quantity", 1.5}, {"price", 10.005}})});
    ReportContext context = pagesContext(result);
    const auto blocks = ggvImplementationBlocks(context);
    const std::string text = blockTexts(blocks);
    EXPECT_EQ(rowValue(blocks, "Wohnung 2", 2), "18,4");
    EXPECT_EQ(rowValue(blocks, "Wohnung 2", 3), "70 %");
    EXPECT_EQ(rowValue(blocks, "Wohnung 2", 4), "18-24 Uhr");
    EXPECT_TRUE(contains(text, "Aufteilung statisch")) << "later model notes follow here";
    EXPECT_TRUE(contains(text, "• Messkonzept mit Netzbetreiber abgestimmt"));
    EXPECT_TRUE(contains(text, "Rechtsgrundlage: § 42b EnWG · Quellenprüfung 01.10.2026"));
    // Column 2 is quantity times unit price, rounded once at the end: 1.5 × 10.005 = 15.0075,
    // printed as 15,01. Rounding the price first to 10,01 would give 15,015 and hide the order of
    // the steps.
    EXPECT_EQ(rowValue(blocks, "Zählerschrank", 2), "15,01 €");
    EXPECT_EQ(rowValue(blocks, "Zählerschrank", 1), "1,5");
    bool linked = false;
    // The link target and the visible text must be the same address in the same block, so that a
    // reader of a paper copy can still see where the link leads.
    for (const BlockPtr& b : blocks) linked = linked || (b->linkUri == kEnwg42bUri && b->text == kEnwg42bUri);
    EXPECT_TRUE(linked);

    // Emptying both lists, rather than erasing them, must drop the wallbox heading and the list of
    // open points. The open points are replaced by the sentence that the planner marked them as
    // settled.
    ggv["openChecks"] = Json::array();
    ggv["wallboxes"] = Json::array();
    ReportContext settled = pagesContext(result);
    const auto settledBlocks = ggvImplementationBlocks(settled);
    EXPECT_TRUE(contains(blockTexts(settledBlocks), "Umsetzungspunkte wurden vom Planenden als geklärt markiert."));
    EXPECT_FALSE(contains(blockTexts(settledBlocks), "Noch abzustimmen"));
    EXPECT_FALSE(contains(blockTexts(settledBlocks), "Wallboxen"));

    // A number where the unit name belongs has to be refused with the field named. The context is
    // built outside sentenceOf, so the refusal has to come from ggvOperatorBlocks itself.
    ggv["rows"][0]["name"] = 7;
    ReportContext broken = pagesContext(result);
    EXPECT_EQ(sentenceOf([&] { ggvOperatorBlocks(broken); }), "Bericht: „name“ ist kein Text.");
}

TEST(GgvPages, ThreeGroupsRecordOnlyTheirFirstHeadings) {
    ReportContext context = pagesContext(loadResultFixture("ggv"));
    ReportBuild build(context, {"Bericht", "Vantero", "", ""});
    // The three sections go into one build in reading order, and that order decides the indices of
    // recordedHeadings: entry 1 belongs to the operator section. Further headings inside a section
    // must reach the PDF text without adding an entry, or the count of three breaks.
    addGgvSupplySection(build);
    addGgvOperatorSection(build);
    addGgvImplementationSection(build);
    ASSERT_EQ(build.recordedHeadings().size(), 3u);
    EXPECT_EQ(build.recordedHeadings()[1]->text, "Betreiber und Teilnehmer");
    const std::string pdf = pdfText(build.document());
    EXPECT_TRUE(contains(pdf, "Verbrauch und Zuteilung"));
    EXPECT_TRUE(contains(pdf, "Annahmen und Umsetzung"));
    EXPECT_TRUE(contains(pdf, kEnwg42bUri));
}

// Pieces are counted whole ("2", "48"), a measured quantity keeps its decimals.
TEST(GgvPages, PlannedProductsCountWholePieces) {
    Json result = loadResultFixture("ggv");
    // 2.0 is stored as a floating point number and 48 as an integer, yet both must print without
    // decimals. The format therefore has to follow the value, not the JSON type.
    result["project"]["offerItems"] = Json::array(
        {Json::object({{"name", "Wechselrichter"}, {"quantity", 2.0}, {"price", 1200}}),
         Json::object({{"name", "Modul"}, {"quantity", 48}, {"price", 110}}),
         Json::object({{"name", "Solarkabel"}, {"quantity", 12.5}, {"price", 1}})});
    ReportContext context = pagesContext(result);
    const auto blocks = ggvImplementationBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Wechselrichter", 1), "2");
    EXPECT_EQ(rowValue(blocks, "Modul", 1), "48");
    EXPECT_EQ(rowValue(blocks, "Solarkabel", 1), "12,5");
}

}  // namespace
}  // namespace vantero
