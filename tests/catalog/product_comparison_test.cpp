// Texts of the product details, the comparison table and the row summary.
#include "catalog/product_comparison.hpp"

#include <gtest/gtest.h>

#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

class ProductComparison : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    // Declared after the clock it refers to, so it is built later and destroyed earlier. Swapping
    // the two members would hand it a clock that does not exist yet.
    ScopedClock scoped{clock};
};

TEST_F(ProductComparison, CellsFormatPricesNumbersAndTheReview) {
    const Json inverter = samples::inverterArticle();
    // Whole numbers without ",000", which reads as a thousands separator.
    EXPECT_EQ(formatComparisonValue(inverter, "electrical.phases", "gross"), "3");
    // The price mode changes the word behind the amount, not the amount: 2.400,00 € appears in
    // both modes, so no tax is added or taken off here.
    EXPECT_EQ(formatComparisonValue(inverter, "price", "net"), "2.400,00 € netto");
    EXPECT_EQ(formatComparisonValue(inverter, "price", "gross"), "2.400,00 € brutto");
    // A value the article lacks is named as undocumented; an empty cell or a 0 could be read as a
    // data-sheet value.
    EXPECT_EQ(formatComparisonValue(inverter, "electrical.wp", "gross"), "Nicht dokumentiert");
    EXPECT_EQ(formatComparisonValue(inverter, "review", "gross"), "Zentrale Produktfreigabe fehlt.");
    Json open = inverter;
    // The stored price of 2400 is still in the copy; the pending flag takes precedence over it.
    open["pricePending"] = true;
    EXPECT_EQ(formatComparisonValue(open, "price", "gross"), "Preis offen");
    EXPECT_EQ(formatComparisonValue(inverter, "manufacturer", "gross"), "Wandel");
}

TEST_F(ProductComparison, RowsFollowTheComparedArticles) {
    // Collects the row keys in the order shown, so an exact comparison covers the order as well as
    // the choice of rows.
    const auto keys = [](const Json& articles) {
        std::vector<std::string> out;
        for (const ComparisonRow& row : shownComparisonRows(articles)) out.push_back(row.key);
        return out;
    };
    const Json module = samples::moduleArticle();
    const std::vector<std::string> modules = keys(Json::array({module, module}));
    EXPECT_EQ(modules, (std::vector<std::string>{"manufacturer", "sku", "price", "electrical.wp", "electrical.width",
                                                 "electrical.height", "electrical.voc", "electrical.imp", "review"}));
    // With different categories the rows of both sides appear, even where one article has no value
    // for them. The test looks for one typical row of each side and leaves the order open.
    const std::vector<std::string> mixed = keys(Json::array({module, samples::inverterArticle()}));
    EXPECT_NE(std::find(mixed.begin(), mixed.end(), "electrical.acKw"), mixed.end());
    EXPECT_NE(std::find(mixed.begin(), mixed.end(), "electrical.wp"), mixed.end());
}

TEST_F(ProductComparison, SourceHealthCountsOnlyMatchingEvidence) {
    const std::string sha(64, 'a');
    // All three sources expect the same hash and differ in URL and status, so the matches below
    // depend on what the article cites.
    const Json health{{"checkedAt", "2026-03-01"},
                      {"sources", Json::array({Json{{"url", "https://a"}, {"expectedSha256", sha}, {"status", "verified"}},
                                               Json{{"url", "https://b"}, {"expectedSha256", sha}, {"status", "changed"}},
                                               Json{{"url", "https://c"}, {"expectedSha256", sha}, {"status", "down"}}})}};
    Json article = samples::moduleArticle();
    // The URL matches but the hash does not: the check was made for another edition of the file
    // and says nothing about this article.
    article["provenance"] = Json{{"evidence", Json::array({Json{{"url", "https://a"}, {"sha256", std::string(64, 'b')}}})}};
    EXPECT_EQ(describeSourceHealth(article, health),
              std::vector<std::string>{"Für diese Produktrevision liegt keine aktuelle Quellenprüfung vor."});
    // The evidence names c before a, yet the lines come out as a, then c, following the order of
    // the health list. Source b has changed but is not cited by the article, so it is not
    // mentioned.
    article["provenance"]["evidence"] = Json::array({Json{{"url", "https://c"}, {"sha256", sha}},
                                                     Json{{"url", "https://a"}, {"sha256", sha}}});
    EXPECT_EQ(describeSourceHealth(article, health),
              (std::vector<std::string>{"Letzter Quellenabruf: 01.03.2026", "Originaldatei unverändert: https://a",
                                        "Quelle derzeit nicht erreichbar · gespeicherte Originalfassung erhalten: https://c"}));
}

TEST_F(ProductComparison, DetailsAndSummaryLines) {
    Json inverter = samples::inverterArticle();
    // Without maxPvKw the line says that the PV limit is open, and without a manufacturer the
    // identity starts with "Eigener Artikel".
    inverter["electrical"].erase("maxPvKw");
    inverter.erase("manufacturer");
    const ProductDetailsText details = describeProductDetails(inverter);
    EXPECT_EQ(details.identity, "Eigener Artikel · HX-10");
    ASSERT_FALSE(details.values.empty());
    EXPECT_EQ(details.values[0], "10,0 kW AC · PV-Gesamtgrenze offen · 2 MPPT");
    EXPECT_EQ(details.sourceState, "Quellenstand: elektrische Werte am Datenblatt geprüft am 01.02.2026");
    EXPECT_EQ(details.dataSource, "Datenblatt 2025-11");

    const ProductDetailsText battery = describeProductDetails(samples::batteryArticle());
    EXPECT_EQ(battery.values[0], "9,60 kWh Nutzkapazität");
    EXPECT_EQ(battery.values[1], "10,20 kWh Nennkapazität · 3 Batteriemodule");
    EXPECT_EQ(describeCatalogProduct(samples::batteryArticle()), "ST-9.6 · 9,60 kWh nutzbar · 5.200,00 € / Stück");
    // The summary drops needless decimals: 10 kW here against 10,0 kW in the details. The 3.68
    // below shows that decimals which carry a value are kept.
    EXPECT_EQ(describeCatalogProduct(samples::inverterArticle()), "HX-10 · 10 kW AC · 3-phasig · 2.400,00 € / Stück");
    Json small = samples::inverterArticle();
    small["electrical"]["acKw"] = 3.68;
    EXPECT_EQ(describeCatalogProduct(small), "HX-10 · 3,68 kW AC · 3-phasig · 2.400,00 € / Stück");
}

// What the planner gave in the data-sheet editor stands after "Quellenstand".
TEST_F(ProductComparison, SourceStateShowsWhatWasGiven) {
    struct Case {
        const char* name;
        Json electrical;  // merged into the module's block
        // Null leaves the module's own provenance in place; an object replaces it as a whole.
        Json provenance;
        const char* expected;
    };
    // The cases vary check date, tick, source and access date. A source of one blank counts as
    // none. An access date moves to the front, and without a check date and tick it stands alone,
    // with no remark about the missing check.
    const Case cases[] = {
        {"source, date and tick", Json::object(), Json(),
         "Quellenstand: elektrische Werte am Datenblatt geprüft am 10.01.2026"},
        {"date without the tick", {{"reviewed", false}}, Json(),
         "Quellenstand: Prüfdatum 10.01.2026 · Bestätigung am Datenblatt offen"},
        {"tick without a date", {{"checkedAt", ""}}, Json(),
         "Quellenstand: elektrische Werte am Datenblatt geprüft · Prüfdatum nicht hinterlegt"},
        {"only the source", {{"checkedAt", ""}, {"reviewed", false}}, Json(),
         "Quellenstand: Quelle angegeben · Prüfdatum nicht hinterlegt"},
        {"nothing", {{"checkedAt", ""}, {"reviewed", false}, {"source", " "}}, Json(), "Quellenstand: nicht hinterlegt"},
        {"read source and check", Json::object(), {{"accessedAt", "2026-03-01"}},
         "Quellenstand: 01.03.2026 · elektrische Werte am Datenblatt geprüft am 10.01.2026"},
        {"read source only", {{"checkedAt", ""}, {"reviewed", false}}, {{"accessedAt", "2026-03-01"}},
         "Quellenstand: 01.03.2026"},
    };
    for (const Case& c : cases) {
        Json module = samples::moduleArticle();
        // Merged key by key, so a case lists just what it changes and the other electrical values
        // of the sample stay.
        for (const auto& [key, value] : c.electrical.items()) module["electrical"][key] = value;
        if (!c.provenance.is_null()) module["provenance"] = c.provenance;
        EXPECT_EQ(describeProductDetails(module).sourceState, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vantero
