// The economics, open prices, scenario, payment and product pages.
#include <gtest/gtest.h>

#include "report_pages_fixture.hpp"
#include "engine/energy/price_status.hpp"
#include "reports/economics_pages.hpp"
#include "reports/page_texts.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Takes the result by value, so the caller's Json stays as loaded, and clears the availability
// flag of the "mittel" result only. The stored price review and investment remain; a test that
// needs those gone as well removes them itself, as MissingPricesAreListed does.
Json pricesOpen(Json result) {
    result["results"]["mittel"]["econ"]["available"] = false;
    return result;
}

// Figures are looked up in two ways: contains searches the joined text of all blocks, while
// rowValue reads the cell beside one label, so a correct figure next to the wrong label still
// fails.
TEST(EconomicsPages, KeyFiguresAndAssumptionRows) {
    Json result = loadResultFixture("rooftop");
    ReportContext context = pagesContext(result);
    const auto blocks = economicsBlocks(context);
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Gesamtinvestition"));
    EXPECT_TRUE(contains(text, "21.000 €"));
    EXPECT_TRUE(contains(text, "11,8 Jahre"));
    EXPECT_TRUE(contains(text, "Mittleres Szenario · Projekt ohne Finanzierung · 25 Jahre · Bruttowerte"));
    // The three parts must add up to the total checked above: 14.000 € + 7.000 € + 0 € = 21.000 €.
    // A part of zero is printed, not left out.
    EXPECT_EQ(rowValue(blocks, "Investition PV / Speicher / Sonstiges"), "14.000 € / 7.000 € / 0 €");
    EXPECT_EQ(rowValue(blocks, "Strompreis / Einspeisevergütung"), "35,00 / 7,78 ct/kWh");
    // Only part of the cell is compared. The full stop and blank at the end require that more text
    // follows the validity range.
    EXPECT_TRUE(contains(rowValue(blocks, "Vergütungseingabe"), "Tabelle gültig 01.02.2026 bis 31.07.2026. "));
    EXPECT_EQ(rowValue(blocks, "Betriebskosten"), "0,0 % Invest/a + 150 €/a");
    // The horizon is 25 years, so this second rate concerns the model years after the twentieth.
    EXPECT_EQ(rowValue(blocks, "Vergütung nach 20 Modelljahren"), "5,00 ct/kWh");
}

TEST(EconomicsPages, PaybackBeyondTheHorizon) {
    Json result = loadResultFixture("rooftop");
    // The key is removed rather than set to zero: a missing payback year is how a result says that
    // the investment is not recovered within the horizon.
    result["results"]["mittel"]["econ"].erase("paybackYear");
    ReportContext context = pagesContext(result);
    const auto key = economicsBlocks(context);
    // Stops the test before key[1] is read from a list that is too short.
    ASSERT_GE(key.size(), 2u);
    // The newline in the pattern ties the dash to its label: the dash must be the line directly
    // above it, not just appear somewhere in the block.
    EXPECT_TRUE(contains(blockTexts({key[1]}), "–\nAmortisation im Betrachtungszeitraum")) << blockTexts({key[1]});
    const auto scenarios = scenarioComparisonBlocks(context, "Quelle");
    const auto tables = tablesOf(scenarios);
    ASSERT_FALSE(tables.empty());
    // Cell 2 belongs to the "mittel" scenario, whose payback was erased. Cell 1 belongs to a
    // scenario left untouched, so it must still show a year; this catches a table that reads every
    // column from the main scenario.
    EXPECT_EQ(rowValue(scenarios, "Amortisation", 2), "Nicht im Zeitraum");
    EXPECT_NE(rowValue(scenarios, "Amortisation", 1), "Nicht im Zeitraum");
}

// With prices open, the pages may show assumptions but no results. The test follows one context
// through the open prices page, the scenario comparison and the product page.
TEST(EconomicsPages, OpenPricesShowOnlyAssumptions) {
    ReportContext context = pagesContext(pricesOpen(loadResultFixture("rooftop")));
    const std::string open = blockTexts(openPricesBlocks(context));
    EXPECT_TRUE(contains(open, "Preise noch offen"));
    EXPECT_TRUE(contains(open, "Energiepreisannahme"));
    const auto blocks = scenarioComparisonBlocks(context, "Quelle");
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Preise offen. Die Szenarien zeigen nur die Modellannahmen"));
    const auto tables = tablesOf(blocks);
    ASSERT_GE(tables.size(), 2u);
    EXPECT_EQ(tables[0]->rows.size(), 3u);
    EXPECT_EQ(tables[0]->headerCells.size(), 4u);
    EXPECT_EQ(rowValue(blocks, "Kapitalwert"), "<none>");
    EXPECT_EQ(tables[1]->rows.size(), 1u) << "storage comparison keeps only autarky";
    EXPECT_TRUE(contains(text, "Modell & Datengrundlagen"));
    EXPECT_TRUE(contains(text, "Strahlungsdaten: Quelle. "));
    // With no offer items this page yields no text, not even a notice about open prices.
    // LineTotalsAndNames covers the notice for a project that has items.
    const std::string products = blockTexts(productsAndCostsBlocks(context));
    EXPECT_TRUE(products.empty()) << "fixture has no offer items";
}

// Goes further than pricesOpen alone: an investment of 0 and an erased review give the page
// something to list. Only the lead-in is checked, so the wording of the listed entries can change
// freely.
TEST(EconomicsPages, MissingPricesAreListed) {
    Json result = pricesOpen(loadResultFixture("rooftop"));
    result["project"]["economics"]["invest"] = 0;
    result["project"]["economics"].erase("priceReview");
    ReportContext context = pagesContext(result);
    const std::string open = blockTexts(openPricesBlocks(context));
    EXPECT_TRUE(contains(open, "Noch offen: ")) << open;
}

TEST(EconomicsPages, GroundParkWording) {
    Json result = loadResultFixture("ground-park-market");
    {
        // This context lives only in the inner scope, so no check after the contract change can
        // read the market version by mistake.
        ReportContext market = pagesContext(result);
        ASSERT_TRUE(isTrueValue(market.mainEconomics()["available"]));
        EXPECT_NE(rowValue(economicsBlocks(market), "Zusätzlicher Parkspeicher inkl. Anschluss"), "<none>");
    }
    // Only the contract kind changes; the stored results are still those of the market fixture.
    // The checks below are therefore about labels and wording, not about newly calculated figures.
    result["project"]["groundPark"]["contract"]["kind"] = "unpaid";
    ReportContext context = pagesContext(result);
    const auto blocks = scenarioComparisonBlocks(context, "Quelle");
    EXPECT_EQ(rowValue(blocks, "Unvergütete Einspeisung"), "<none>");
    EXPECT_TRUE(contains(blockTexts(blocks), "; die Einspeisung bleibt dauerhaft unvergütet. Sie bilden"));
    // These rows are checked only if the context still reports economics after the contract
    // change. Otherwise the block is passed over without a failure, unlike the ASSERT in the
    // market scope above.
    if (isTrueValue(context.mainEconomics()["available"])) {
        const auto econ = economicsBlocks(context);
        EXPECT_EQ(rowValue(econ, "Vergütungseingabe"), "Stromabnahmevertrag am Netzanschlusspunkt");
        EXPECT_EQ(rowValue(econ, "Vergütung nach Vertragsende"), "0,00 ct/kWh");
        EXPECT_EQ(rowValue(econ, "Zusätzlicher Parkspeicher inkl. Anschluss"), "<none>") << "no market, no park storage";
        EXPECT_NE(rowValue(econ, "Investition PV / Speicher / Sonstiges (ohne zusätzlichen Parkanschluss)"), "<none>");
        // A park names its rate as a contract price, so that row must exist and the plain feed-in
        // tariff row must not stand beside it.
        EXPECT_NE(rowValue(econ, "Vertragspreis"), "<none>");
        EXPECT_EQ(rowValue(econ, "Einspeisevergütung"), "<none>");
    }
    Json scenarios = context.project()["scenarios"];
    ASSERT_TRUE(scenarios.is_array());
}

// The scenario note names what the scenarios leave unchanged, as the contract
// has it; every scenario varies the price increase, which on a park escalates
// only the park's own grid draw and is named so.
TEST(EconomicsPages, ScenarioNoteFollowsTheContract) {
    const struct Case {
        const char* name;
        const char* fixture;
        const char* contract;  // nullptr: as the fixture has it
        // Follows varies directly and brings its own separator. For the home the parts join to
        // "Die Szenarien variieren Ertrag und Strompreissteigerung sowie den pauschalen Anteil
        // nicht vergüteter Einspeisung. Sie bilden".
        const char* tail;
        bool unpaidShareRow;
        const char* increaseRow;
        const char* varies;
    } cases[] = {
        {"fixed-price park", "ground-park-market", "fixed", "; der erfasste Festpreisvertrag bleibt unverändert", false,
         "Preissteigerung Parkbezug / Jahr", "Ertrag und die Preissteigerung des Parkbezugs"},
        {"market park", "ground-park-market", "market",
         "; die Marktpreise des erfassten Stundenprofils bleiben unverändert", false, "Preissteigerung Parkbezug / Jahr",
         "Ertrag und die Preissteigerung des Parkbezugs"},
        {"home", "rooftop", nullptr, " sowie den pauschalen Anteil nicht vergüteter Einspeisung", true,
         "Strompreissteigerung / Jahr", "Ertrag und Strompreissteigerung"},
    };
    // One telling fragment per contract wording. The last belongs to the unpaid contract, which no
    // case here uses, so it must be missing from all three texts; GroundParkWording checks where
    // it does appear.
    const std::string tails[] = {"Festpreisvertrag", "Stundenprofils", "nicht vergüteter", "dauerhaft unvergütet"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json result = loadResultFixture(c.fixture);
        if (c.contract) result["project"]["groundPark"]["contract"]["kind"] = c.contract;
        ReportContext context = pagesContext(result);
        const auto blocks = scenarioComparisonBlocks(context, "Quelle");
        const std::string text = blockTexts(blocks);
        EXPECT_TRUE(contains(text, std::string("Die Szenarien variieren ") + c.varies + c.tail + ". Sie bilden")) << text;
        for (const std::string& other : tails) {
            if (!contains(c.tail, other)) {
                EXPECT_FALSE(contains(text, other)) << other;
            }
        }
        EXPECT_NE(rowValue(blocks, c.increaseRow), "<none>");
        // Comparing two truth values makes the row required for the home and forbidden for both
        // parks in a single check.
        EXPECT_EQ(rowValue(blocks, "Unvergütete Einspeisung") != "<none>", c.unpaidShareRow);
    }
}

// Without a result for the plant without battery there is nothing to compare the storage with. The
// section disappears as a whole, leaving one table, and the model section is the last block.
TEST(EconomicsPages, WithoutNoBatteryStraightToModel) {
    Json result = loadResultFixture("rooftop");
    result.erase("noBattery");
    ReportContext context = pagesContext(result);
    const auto blocks = scenarioComparisonBlocks(context, "Quelle");
    EXPECT_FALSE(contains(blockTexts(blocks), "Speicher im Vergleich"));
    EXPECT_EQ(blocks.back()->kind, BlockKind::Column);
    EXPECT_EQ(tablesOf(blocks).size(), 1u);
}

TEST(PaymentOverview, RowsSumsAndNotes) {
    Json result = loadResultFixture("rooftop");
    // A reference into result, so the edits below change the fixture itself. They have to come
    // before pagesContext, which builds the context from it.
    Json& rows = result["results"]["mittel"]["econ"]["rows"];
    // Row indexes start at 0, so rows[14] is year 15 in the expected paragraph. Two notes are
    // joined with a comma.
    rows[14]["notes"] = Json::array({"Wechselrichtertausch", "Wartung"});
    rows[0]["opex"] = 150;
    // Added to the 150 of operating cost this gives 1150.4, which the table shows in whole euros
    // as 1.150.
    rows[0]["replacement"] = 1000.4;
    ReportContext context = pagesContext(result);
    const auto blocks = paymentOverviewBlocks(context);
    const auto tables = tablesOf(blocks);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows.size(), rows.size());
    EXPECT_EQ(cellText(tables[0]->rows[0][3]), "1.150\n");
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Start: −21.000 € Eigenkapital"));
    EXPECT_TRUE(contains(text, "Jahr 15: Wechselrichtertausch, Wartung"));
    EXPECT_FALSE(contains(text, "Jahr 1:")) << "only rows with notes get a paragraph";
    // The blank in the pattern keeps words such as "Jahre" out of the count, so exactly one note
    // paragraph is left.
    EXPECT_EQ(countOf(text, "Jahr "), 1u);
}

TEST(ProductsAndCosts, LineTotalsAndNames) {
    Json result = loadResultFixture("rooftop");
    // The first item has no article number and blanks around its name: it must be found as plain
    // "Klemme". The second shows number and name joined as "M-400 Modul".
    result["project"]["offerItems"] = Json::array(
        {Json::object({{"sku", ""}, {"name", "  Klemme  "}, {"quantity", 3}, {"unit", "Stk"}, {"price", 0.125}}),
         Json::object({{"sku", "M-400"}, {"name", "Modul"}, {"quantity", 20}, {"unit", "Stk"}, {"price", 180}})});
    confirmPriceReview(result["project"]);
    ReportContext context = pagesContext(result);
    const auto blocks = productsAndCostsBlocks(context);
    // The line total comes from the unrounded price: 3 × 0.125 = 0.375, shown as 0,38. Multiplying
    // the displayed price of 0,13 would give 0,39.
    EXPECT_EQ(rowValue(blocks, "Klemme", 4), "0,38");
    EXPECT_EQ(rowValue(blocks, "Klemme", 3), "0,13");
    EXPECT_EQ(rowValue(blocks, "M-400 Modul", 4), "3.600,00");
    EXPECT_EQ(rowValue(blocks, "M-400 Modul", 1), "20") << "pieces are counted whole";
    EXPECT_TRUE(contains(blockTexts(blocks), "Preisbasis: brutto · übernommene Projektpreise"));
    // The total is the project's investment, not the sum of the items, which come to only about
    // 3.600 €.
    EXPECT_TRUE(contains(blockTexts(blocks), "Gesamtinvestition: 21.000 €"));

    result["project"]["economics"].erase("priceReview");
    ReportContext unconfirmed = pagesContext(result);
    EXPECT_TRUE(contains(blockTexts(productsAndCostsBlocks(unconfirmed)), "Preise offen: Die aufgeführten Positionen"));
    // A number where text is expected must be refused with a sentence naming the field, not
    // converted silently.
    result["project"]["offerItems"][1]["unit"] = 5;
    ReportContext broken = pagesContext(result);
    EXPECT_EQ(sentenceOf([&] { productsAndCostsBlocks(broken); }), "Bericht: „unit“ ist kein Text.");
}

TEST(EconomicsPages, BasisMustBeText) {
    Json result = loadResultFixture("rooftop");
    result["results"]["mittel"]["econ"]["basis"] = Json::array();
    ReportContext context = pagesContext(result);
    EXPECT_EQ(sentenceOf([&] { economicsBlocks(context); }), "Bericht: „basis“ ist kein Text.");
}

}  // namespace
}  // namespace vantero
