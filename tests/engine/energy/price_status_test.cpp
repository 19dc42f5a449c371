/*
 * Checks when a project's prices count as complete and as confirmed. listMissingPrices names the
 * open prices, and computeCostFingerprint condenses the inputs that shape the costs into a stamp.
 * A confirmation is that stamp stored in priceReview: arePricesConfirmed requires it to equal the
 * current stamp and requires that no price is missing. A cost change therefore undoes a
 * confirmation until a new stamp is stored. Full feed-in takes the storage out of both the missing
 * prices and the stamp.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/energy/price_status.hpp"

namespace vantero {
namespace {

using Texts = std::vector<std::string>;

// A project without open prices, from which the cases each depart by a few fields. The inverter
// exchange in year 15 falls within the 20-year horizon and so needs its cost, while year 0 means
// that no storage exchange is planned. The empty priceReview leaves it unconfirmed.
Json pricedProject() {
    return parseJson(R"({
      "location": {"lat": 52.52, "lon": 13.405},
      "system": {"surfaces": [{"name": "Süddach", "kwp": 9.6}], "moduleCount": 24, "modulePowerWp": 400,
                 "inverterKw": 8.0, "phases": 3, "installationType": "rooftop"},
      "battery": {"enabled": true, "coupling": "ac", "usableKwh": 10.0, "powerKw": 5.0},
      "economics": {"invest": 14000, "investBattery": 7000, "investOther": 0, "opexFixed": 150, "opexRate": 0.0,
                    "electricityPrice": 35.0, "inverterYear": 15, "inverterCost": 1500, "batteryReplaceYear": 0,
                    "batteryReplaceCost": 0, "fullFeedIn": false, "horizon": 20, "priceBasis": "gross",
                    "priceReview": "", "batteryIncludedInPvPrice": false},
      "planner": null, "offerItems": []})");
}

// Each case changes its own fresh project. The texts are compared as a whole list, so a wrong
// order fails just like a missing or extra entry.
TEST(PriceStatus, MissingPricesInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        Texts missing;
    };
    const Case cases[] = {
        {"complete", [](Json&) {}, {}},
        {"invest 0, others 0 are fine", [](Json& p) { p["economics"]["invest"] = 0; }, {"PV-Gesamtpreis"}},
        {"storage price missing",
         [](Json& p) { p["economics"]["investBattery"] = nullptr; },
         {"Speicherpreis oder bestätigter Paketpreis"}},
        {"package price with storage price 500",
         [](Json& p) {
             // The PV price already includes the storage here, so a separate 500 would count it
             // twice. The next case shows that 0 beside a package price is accepted.
             p["economics"]["batteryIncludedInPvPrice"] = true;
             p["economics"]["investBattery"] = 500;
         },
         {"Speicherpreis doppelt erfasst"}},
        {"package price with storage price 0",
         [](Json& p) {
             p["economics"]["batteryIncludedInPvPrice"] = true;
             p["economics"]["investBattery"] = 0;
         },
         {}},
        {"full feed-in does not count the storage",
         [](Json& p) {
             // Under full feed-in the storage is left out altogether, so neither its missing price
             // nor its exchange in year 10 is reported.
             p["economics"]["fullFeedIn"] = true;
             p["economics"]["investBattery"] = nullptr;
             p["economics"]["batteryReplaceYear"] = 10;
         },
         {}},
        {"inverter exchange after the horizon", [](Json& p) {
             // Year 30 lies beyond the 25-year horizon, so the missing exchange cost does not
             // matter.
             p["economics"]["inverterYear"] = 30;
             p["economics"]["horizon"] = 25;
             p["economics"]["inverterCost"] = nullptr;
         }, {}},
        {"inverter exchange without cost",
         [](Json& p) {
             // Year 10 is within the horizon, and an erased key counts as an open price just as
             // null does elsewhere.
             p["economics"]["inverterYear"] = 10;
             p["economics"].erase("inverterCost");
         },
         {"Geplanter Wechselrichtertausch"}},
        {"storage exchange without cost",
         [](Json& p) { p["economics"]["batteryReplaceYear"] = 12; },
         {"Geplanter Speichertausch"}},
        {"negative and text costs",
         [](Json& p) {
             // Zero would be accepted for both fields, but a negative amount is not a price, and
             // neither is a number stored as text.
             p["economics"]["investOther"] = -1;
             p["economics"]["opexFixed"] = "150";
         },
         {"Sonstige Anlagenkosten", "Jährliche feste Betriebskosten"}},
        {"offer positions",
         [](Json& p) {
             // A pending position stays open even though it has a price of 100. The second one has
             // no name, so its id appears in the text instead.
             p["offerItems"] = parseJson(R"([
               {"id": "a", "name": "Montage", "price": 100, "pricePending": true},
               {"id": "b", "name": null, "price": -1},
               {"id": "c", "name": "Kabel", "price": 19.99}])");
         },
         {"Offener Positionspreis: Montage", "Offener Positionspreis: b"}},
        {"draft and phase comparison",
         [](Json& p) {
             // A draft is reported even when it holds no items. In the phase comparison a PV price
             // of 0 counts as missing, just as it does for the main PV price.
             p["catalogDraft"] = Json{{"priceBasis", "gross"}, {"items", Json::array()}};
             p["phaseComparison"] = Json{{"enabled", true}, {"singlePhaseInvest", 12000}, {"threePhaseInvest", 0}};
         },
         {"Produktentwurf noch nicht übernommen", "PV-Preis im Phasenvergleich"}},
        {"optimizer without price source",
         [](Json& p) {
             // Both costs are given, and an accessory cost of 0 is fine; the blank priceSource
             // alone makes the entry incomplete.
             p["system"]["electricalYield"]["optimizer"] = Json{
                 {"enabled", true}, {"moduleKeys", {"r1:0"}}, {"unitCost", 40}, {"accessoryCost", 0},
                 {"priceSource", " "}};
         },
         {"Optimierer einschließlich erforderlichem Zubehör und Preisquelle"}},
        {"market park with storage",
         [](Json& p) {
             // Explicit zeros pass, while null and absent keys are both open: replacementCost is
             // absent, opexAnnual and careAnnual are null. The storage entries come before the
             // park's own costs.
             p["groundPark"] = parseJson(R"({"enabled": true, "contract": {"kind": "market"},
               "costs": {"connectionInvest": 0, "leaseAnnual": 1000, "careAnnual": null, "marketingAnnual": 0,
                         "decommissioning": 0, "importPriceCt": 20},
               "market": {"storage": {"enabled": true, "invest": 0, "opexAnnual": null}}})");
         },
         {"Parkspeicher: opexAnnual ausdrücklich erfassen (auch 0)",
          "Parkspeicher: replacementCost ausdrücklich erfassen (auch 0)", "Zusätzliche Pflege im 1. Jahr (€/a)"}},
    };
    for (const Case& c : cases) {
        Json project = pricedProject();
        c.change(project);
        EXPECT_EQ(listMissingPrices(project), c.missing) << c.name;
    }
}

TEST(PriceStatus, FingerprintCoversCostsButNotRetailPrices) {
    const Json base = pricedProject();
    const std::string stamp = computeCostFingerprint(base);
    EXPECT_EQ(stamp.size(), 64u);

    Json same = base;
    // The retail price and the loan rate do not change what the plant costs, so the stamp must
    // stay the same.
    same["economics"]["electricityPrice"] = 40.0;
    same["economics"]["loanRate"] = 0.05;
    EXPECT_EQ(computeCostFingerprint(same), stamp);
    Json noItems = base;
    noItems.erase("offerItems");  // counts as an empty list
    EXPECT_EQ(computeCostFingerprint(noItems), stamp);

    const std::function<void(Json&)> changes[] = {
        [](Json& p) { p["economics"]["invest"] = 14500; },
        [](Json& p) { p["battery"]["usableKwh"] = 12.0; },
        [](Json& p) { p["system"]["inverterKw"] = 10.0; },
        [](Json& p) { p["location"]["lat"] = 52.6; },
        [](Json& p) { p["offerItems"] = parseJson(R"([{"id": "a", "category": "pv", "quantity": 2, "price": 5}])"); },
        [](Json& p) { p["electrical"] = parseJson(R"({"module": {"id": "m"}, "selected": {"inverter": {"id": "i"}}})"); },
        [](Json& p) { p["integratedStorage"] = Json{{"productId", "x"}, {"confirmedUsableKwh", 5}}; },
    };
    // Each change starts again from the base project, so each one has to alter the stamp by
    // itself.
    for (const auto& change : changes) {
        Json project = base;
        change(project);
        EXPECT_NE(computeCostFingerprint(project), stamp);
    }
    // Under full feed-in the storage leaves the fingerprint.
    Json fullFeedIn = base;
    fullFeedIn["economics"]["fullFeedIn"] = true;
    Json fullFeedInOtherStorage = fullFeedIn;
    // Both projects have full feed-in set, so they differ only in storage size and storage price,
    // and neither may show in the stamp.
    fullFeedInOtherStorage["battery"]["usableKwh"] = 12.0;
    fullFeedInOtherStorage["economics"]["investBattery"] = 1;
    EXPECT_EQ(computeCostFingerprint(fullFeedIn), computeCostFingerprint(fullFeedInOtherStorage));

    // The offer-position quantity is part of it.
    Json items = base;
    items["offerItems"] = parseJson(R"([{"id": "a", "category": "pv", "quantity": 2, "price": 5}])");
    Json moreItems = items;
    moreItems["offerItems"][0]["quantity"] = 3;
    EXPECT_NE(computeCostFingerprint(items), computeCostFingerprint(moreItems));
}

TEST(PriceStatus, ConfirmedOnlyForTheReviewedCostState) {
    Json project = pricedProject();
    EXPECT_FALSE(arePricesConfirmed(project));  // empty review
    // The stamp is computed while priceReview is still empty and matches after being stored there,
    // so the review field itself cannot be part of it.
    project["economics"]["priceReview"] = computeCostFingerprint(project);
    EXPECT_TRUE(arePricesConfirmed(project));
    project["economics"]["electricityPrice"] = 41.0;
    EXPECT_TRUE(arePricesConfirmed(project));
    project["economics"]["invest"] = 15000;
    EXPECT_FALSE(arePricesConfirmed(project));
    project["economics"]["invest"] = 0;
    // Stamping again makes the review match the changed costs, which leaves the PV price of 0 as
    // the only reason for refusal.
    project["economics"]["priceReview"] = computeCostFingerprint(project);
    EXPECT_FALSE(arePricesConfirmed(project));  // a price is missing
    EXPECT_FALSE(arePricesConfirmed(Json::object()));
}

// Three modules at 40 plus 25 for accessories give 145. Without an accessory cost there is no
// total at all, rather than one that treats it as 0.
TEST(PriceStatus, OptimizerCostAndStorageCounting) {
    EXPECT_EQ(optimizerTotalCost(Json{{"moduleKeys", {"a", "b", "c"}}, {"unitCost", 40}, {"accessoryCost", 25}}),
              145.0);
    EXPECT_FALSE(optimizerTotalCost(Json{{"moduleKeys", {"a"}}, {"unitCost", 40}}).has_value());
    Json project = pricedProject();
    EXPECT_TRUE(isBatteryCounted(project));
    project["economics"]["fullFeedIn"] = true;
    EXPECT_FALSE(isBatteryCounted(project));
}

}  // namespace
}  // namespace vantero
