/*
 * Covers two steps on offer positions: the validator, which refuses a list with a German sentence,
 * and the summing by investment category, which returns three totals. The helper builds positions
 * from a sample module article, so the tests vary only category, price, quantity or presence of a
 * field. Amounts are chosen near rounding and range limits, where binary fractions or a single
 * cent decide the result.
 */
#include <string>

#include <gtest/gtest.h>

#include "document/offer_items.hpp"
#include "engine/energy/invest_sums.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

Json position(const char* id, const char* category, double price, double quantity) {
    Json item = samples::moduleArticle();
    // The electrical data is dropped because the article is reused for categories other than
    // modules.
    item.erase("electrical");
    item["id"] = id;
    item["name"] = std::string("Position ") + id;
    item["category"] = category;
    item["price"] = price;
    item["quantity"] = quantity;
    return item;
}

TEST(OfferItems, CountLimit) {
    Json items = Json::array();
    // All 100 positions share one id and still pass, so ids need not be unique here, unlike the
    // count, which is limited.
    for (int i = 0; i < 100; ++i) items.push_back(position("p", "pv", 10, 1));
    EXPECT_EQ(sentenceOf([&] { validateOfferItems(items); }), "");
    items.push_back(position("p", "pv", 10, 1));
    EXPECT_EQ(sentenceOf([&] { validateOfferItems(items); }), "Höchstens 100 Positionen.");
    EXPECT_EQ(sentenceOf([&] { validateOfferItems(Json::object()); }), "Höchstens 100 Positionen.");
}

TEST(OfferItems, PositionRules) {
    // A pending position has no price yet. Its own sentence names the position, so the user can
    // find it in the list.
    Json open = position("a", "pv", 10, 1);
    open["pricePending"] = true;
    open.erase("price");
    Json noQuantity = position("b", "pv", 10, 1);
    noQuantity.erase("quantity");
    // The quantity range includes its ends: 100000 passes, while 0.0009 lies just under the lower
    // bound of 0.001.
    const struct {
        Json item;
        const char* sentence;
    } cases[] = {
        {open, "Position a: Preis vor der Angebotsübernahme eintragen."},
        {noQuantity, "Menge: gültige Zahl von 0,001 bis 100.000 erforderlich."},
        {position("c", "pv", 10, 0.0009), "Menge: gültige Zahl von 0,001 bis 100.000 erforderlich."},
        {position("d", "pv", 10, 100000), ""},
        {position("e", "Zubehör", 10, 1), "Artikelkategorie ungültig."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sentenceOf([&] { validateOfferItems(Json::array({c.item})); }), c.sentence);
    }
}

TEST(InvestSums, SumsByCategoryInWholeCents) {
    const Json items = Json::array({position("m", "module", 0.1, 1), position("i", "inverter", 0.2, 1),
                                    position("b", "battery", 1.005, 1), position("o", "other", 2.5, 3),
                                    position("p", "pv", 19.99, 0.5)});
    // 0.1 + 0.2 stays 0.3; 1.005 reaches 1.01 by the tiny addend, while
    // 9.995 (19.99 × 0.5) lies too far below the half in binary and gives 9.99.
    const Json sums = sumItemsByInvestCategory(items);
    // Module, inverter and pv go into invest: 0.1 + 0.2 + 9.99 = 10.29. The battery gives 1.01 and
    // the other position 2.5 × 3 = 7.5.
    EXPECT_EQ(writeJson(sums), R"({"invest":10.29,"investBattery":1.01,"investOther":7.5})");
}

TEST(InvestSums, OfferSumAgainstInvestmentTolerance) {
    // The project check accepts an offer sum within half a cent of the
    // investment; the line rounding to whole cents decides which side it lands on.
    const struct {
        double price;
        double sum;
        bool matchesInvest10000;
    } cases[] = {{10000.004, 10000.0, true}, {10000.006, 10000.01, false}};
    for (const auto& c : cases) {
        const Json sums = sumItemsByInvestCategory(Json::array({position("x", "module", c.price, 1)}));
        EXPECT_EQ(sums["invest"].get<double>(), c.sum) << c.price;
        // For 10000.004 the rounded sum is 10000.0 and the difference is zero. For 10000.006 it is
        // 10000.01, a full cent away and outside the half-cent tolerance.
        EXPECT_EQ(std::abs(sums["invest"].get<double>() - 10000.0) < 0.005, c.matchesInvest10000) << c.price;
    }
}

TEST(InvestSums, SumLimit) {
    // The first position alone is exactly at the limit, and one more cent in the same category
    // exceeds it.
    Json items = Json::array({position("a", "module", 10000000, 1), position("b", "module", 0.01, 1)});
    EXPECT_EQ(sentenceOf([&] { sumItemsByInvestCategory(items); }),
              "Positionssumme: gültige Zahl von 0 bis 10.000.000 erforderlich.");
    // Moving the cent to the battery splits the amounts into two totals that each fit, so the
    // limit applies per category and not to the grand total.
    items[1]["category"] = "battery";
    EXPECT_EQ(sentenceOf([&] { sumItemsByInvestCategory(items); }), "");
}

}  // namespace
}  // namespace vantero
