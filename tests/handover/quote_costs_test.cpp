// Taking returned quote costs into the project, on small project documents.
#include "handover/quote_costs.hpp"

#include <gtest/gtest.h>

#include "engine/energy/price_status.hpp"
#include "handover/quote_fixtures.hpp"
#include "handover/quote_roundtrip.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using test::CostLine;
using test::QuoteSample;

// The base project before a take-over. Its three investment amounts are in euros and add up to
// 13500, which OneTimeCosts relies on; priceReview and offerItems hold old values so that a test
// can see them being cleared.
Json project(bool battery = true) {
    return parseJson(R"({"schemaVersion": 20, "meta": {"title": "Haus Berg"},
      "system": {"moduleCount": 20}, "battery": {"enabled": )" +
                     std::string(battery ? "true" : "false") + R"(},
      "economics": {"invest": 9000, "investBattery": 4000, "investOther": 500, "priceBasis": "gross",
                    "opexFixed": 120, "inverterYear": 15, "inverterCost": 1800, "loanShare": 0.5,
                    "priceReview": "alt", "fullFeedIn": false},
      "offerItems": [{"id": "o-1", "name": "Alt"}]})");
}

// Takes a sample over under the project id "p-17", the default in QuoteSample, so only a sample
// with another projectId is foreign. The further costs are in cents.
Json takeOver(const Json& p, const QuoteSample& sample, std::int64_t further = 0, const char* basis = "net") {
    return applyQuoteCosts(p, "p-17", test::quoteEnvelope(sample), Json(further), basis);
}

// Checks how the category sums are spread over the three investment fields. Quote lines and
// further costs are in cents while the project holds euros, so a pv line of 1000000 becomes an
// invest of 10000.
TEST(QuoteCosts, InvestmentFromTheCategorySums) {
    struct Case {
        const char* name;
        std::vector<CostLine> lines;
        bool storageIncluded;
        bool integratedStorage;
        std::int64_t further;
        const char* basis;
        double invest, investBattery, investOther;
        bool included;
    };
    const std::vector<CostLine> pvAndBattery = {{"pv", 1000000, 1190000}, {"battery", 500000, 595000}};
    // With storage included, the battery sum joins the system price: 10000 + 5000 = 15000, and
    // investBattery is 0. Further costs join the "other" lines: 100000 + 250000 cents give an
    // investOther of 3500. Excluded lines are left out of all three fields.
    const Case cases[] = {
        {"storage in the system price", pvAndBattery, true, false, 0, "net", 15000, 0, 0, true},
        {"storage priced apart", pvAndBattery, false, false, 0, "net", 10000, 5000, 0, false},
        {"integrated storage counts as included", pvAndBattery, false, true, 0, "net", 15000, 0, 0, true},
        {"gross basis", pvAndBattery, false, false, 0, "gross", 11900, 5950, 0, false},
        {"further costs and other lines", {{"pv", 1000000, 1000000}, {"other", 100000, 100000}}, false, false,
         250000, "net", 10000, 0, 3500, false},
        {"excluded lines enter nothing", {{"pv", 1000000, 1000000}, {"excluded", 700000, 800000}}, false, false, 0,
         "gross", 10000, 0, 0, false},
    };
    for (const Case& c : cases) {
        Json p = project();
        // Only the project is changed here and the sample still says storageIncluded = false, so
        // the expected inclusion must come from integratedStorage.
        if (c.integratedStorage) p["integratedStorage"] = {{"productId", "bat-1"}, {"confirmedUsableKwh", 10}};
        QuoteSample sample;
        sample.lines = c.lines;
        sample.storageIncluded = c.storageIncluded;
        const Json out = takeOver(p, sample, c.further, c.basis);
        const Json& e = out["economics"];
        EXPECT_EQ(readNumber(e["invest"]), c.invest) << c.name;
        EXPECT_EQ(readNumber(e["investBattery"]), c.investBattery) << c.name;
        EXPECT_EQ(readNumber(e["investOther"]), c.investOther) << c.name;
        EXPECT_EQ(e["batteryIncludedInPvPrice"], c.included) << c.name;
        EXPECT_EQ(e["priceBasis"], c.basis) << c.name;
    }
}

// The sums stay in cents, and lines of the same category are added up: pv is 100 + 5 = 105 net and
// 119 + 6 = 125 gross. A category without lines is still listed, with 0.
TEST(QuoteCosts, CategorySums) {
    QuoteSample sample;
    sample.lines = {{"pv", 100, 119}, {"battery", 20, 30}, {"pv", 5, 6}, {"excluded", 7, 8}};
    EXPECT_EQ(writeJson(sumQuoteCostsByCategory(test::quoteEnvelope(sample), "net")),
              R"({"pv":105,"battery":20,"other":0,"excluded":7})");
    EXPECT_EQ(writeJson(sumQuoteCostsByCategory(test::quoteEnvelope(sample), "gross")),
              R"({"pv":125,"battery":30,"other":0,"excluded":8})");
    EXPECT_EQ(sentenceOf([&] { sumQuoteCostsByCategory(test::quoteEnvelope(sample), "brutto"); }),
              "Netto- oder Bruttopreisbasis wählen.");
    // The amount changes from 100 to 101 while sha256 keeps the digest of the old payload, so the
    // sum is refused before any figure is returned.
    Json tampered = test::quoteEnvelope(sample);
    tampered["payload"]["costs"][0]["netCents"] = 101;
    EXPECT_EQ(sentenceOf([&] { sumQuoteCostsByCategory(tampered, "net"); }),
              "Die Austauschdatei wurde verändert oder ist beschädigt.");
}

// Follows one take-over through the keys it replaces, the keys it leaves alone and the old values
// it files in the history, then repeats it with the optimizer, park and GGV switched off.
TEST(QuoteCosts, KeysWrittenAndKept) {
    Json p = project();
    p["system"]["electricalYield"] = {{"optimizer", {{"enabled", true}, {"moduleKeys", Json::array({"a", "b"})},
                                                    {"unitCost", 60}, {"accessoryCost", 90}, {"priceSource", "Liste"}}}};
    p["groundPark"] = {{"enabled", true},
                       {"costs", {{"connectionInvest", 20000}, {"leaseYear", 300}}},
                       {"market", {{"storage", {{"enabled", true}, {"invest", 7000}}}}}};
    p["ggv"] = {{"enabled", true}, {"setupCost", 900}, {"localPriceCt", 25}};
    // This copy serves twice: it shows that the take-over returns a new document and leaves its
    // input as it was, and it supplies the old values for the history checks.
    const Json before = p;
    QuoteSample sample;
    // An empty number makes the price source read "Angebotsentwurf" instead of an offer number.
    sample.number = "";
    sample.revision = 4;
    const Json out = takeOver(p, sample);
    EXPECT_EQ(p, before);

    EXPECT_EQ(out["economics"]["priceReview"], "");
    EXPECT_EQ(out["offerItems"], Json::array());
    // Running costs, the inverter replacement, the loan share and the feed-in mode are not part of
    // the quoted investment and must survive it.
    for (const char* key : {"opexFixed", "inverterYear", "inverterCost", "loanShare", "fullFeedIn"}) {
        EXPECT_EQ(out["economics"][key], before["economics"][key]) << key;
    }
    // These one-time costs go to 0 because sumOneTimeCosts adds them to the investment; left in
    // place, they would count on top of the quoted total. Yearly or per-unit values beside them,
    // such as leaseYear and localPriceCt, stay.
    const Json& optimizer = out["system"]["electricalYield"]["optimizer"];
    EXPECT_EQ(readNumber(optimizer["unitCost"]), 0);
    EXPECT_EQ(readNumber(optimizer["accessoryCost"]), 0);
    EXPECT_EQ(optimizer["priceSource"], "Gesamtpreis aus Quotara · Angebotsentwurf · Stand 4");
    EXPECT_EQ(readNumber(out["groundPark"]["costs"]["connectionInvest"]), 0);
    EXPECT_EQ(out["groundPark"]["costs"]["leaseYear"], 300);
    EXPECT_EQ(readNumber(out["groundPark"]["market"]["storage"]["invest"]), 0);
    EXPECT_EQ(readNumber(out["ggv"]["setupCost"]), 0);
    EXPECT_EQ(out["ggv"]["localPriceCt"], 25);
    // The project starts at version 20, so the take-over itself has to raise it.
    EXPECT_GE(readNumber(out["schemaVersion"]), 28);

    const Json& section = out["quoteRoundtrip"];
    ASSERT_EQ(section["history"].size(), 1u);
    // The entry describes the project before the take-over. Its active quote is null because none
    // had been taken over yet, and it keeps each cost that was set to 0 above, so the old figures
    // are not lost.
    const Json& entry = section["history"][0];
    EXPECT_EQ(entry["economics"], before["economics"]);
    EXPECT_EQ(entry["offerItems"], before["offerItems"]);
    EXPECT_TRUE(entry["active"].is_null());
    EXPECT_EQ(writeJson(entry["optimizerCosts"]), R"({"unitCost":60,"accessoryCost":90,"priceSource":"Liste"})");
    EXPECT_EQ(entry["connectionInvest"], 20000);
    EXPECT_EQ(entry["marketStorageInvest"], 7000);
    EXPECT_EQ(entry["ggvSetupCost"], 900);
    EXPECT_EQ(section["active"]["quote"], test::quoteEnvelope(sample));

    // Without the switches the optimizer, park and GGV costs stay.
    Json off = before;
    off["system"]["electricalYield"]["optimizer"]["enabled"] = false;
    off["groundPark"]["enabled"] = false;
    off["ggv"]["enabled"] = false;
    const Json kept = takeOver(off, sample);
    EXPECT_EQ(kept["system"], off["system"]);
    EXPECT_EQ(kept["groundPark"], off["groundPark"]);
    EXPECT_EQ(kept["ggv"], off["ggv"]);
}

// Walks a quote from taken over to confirmed to outdated. A complete set of prices is not enough
// to make it current: confirmPriceReview has to run, and a later change to the project undoes it.
TEST(QuoteCosts, ActiveQuoteIsCurrentOnceThePricesAreConfirmed) {
    QuoteSample separate;
    // A counted battery without a battery line leaves its price missing.
    EXPECT_EQ(listMissingPrices(takeOver(project(), separate)), std::vector<std::string>{"Speicherpreis oder bestätigter Paketpreis"});
    QuoteSample included;
    included.storageIncluded = true;
    Json out = takeOver(project(), included, 12345);
    EXPECT_EQ(out["quoteRoundtrip"]["active"]["additionalCents"], 12345);
    EXPECT_TRUE(listMissingPrices(out).empty());
    EXPECT_FALSE(isActiveQuoteCurrent(out));
    confirmPriceReview(out);
    EXPECT_TRUE(isActiveQuoteCurrent(out));
    validateQuoteRoundtrip(out);
    // One module more than at the confirmation, 21 instead of 20, makes the quote outdated
    // although no price has changed.
    out["system"]["moduleCount"] = 21;
    EXPECT_FALSE(isActiveQuoteCurrent(out));
}

TEST(QuoteCosts, HistoryKeepsOneEntryPerDifferentQuote) {
    Json p = project();
    QuoteSample first;
    p = takeOver(p, first);
    // The same quote with other further costs updates the active entry and adds nothing to the
    // history.
    p = takeOver(p, first, 500);
    EXPECT_EQ(p["quoteRoundtrip"]["history"].size(), 1u);
    EXPECT_EQ(p["quoteRoundtrip"]["active"]["additionalCents"], 500);
    // Each new id files the quote it replaces, so ten rounds add ret-1 to ret-10 to the entry from
    // the first take-over. That makes 11, and the limit of 10 drops the oldest.
    for (int k = 2; k <= 11; ++k) {
        QuoteSample next;
        next.returnId = "ret-" + std::to_string(k);
        p = takeOver(p, next);
    }
    const Json& history = p["quoteRoundtrip"]["history"];
    ASSERT_EQ(history.size(), 10u);
    // The first entry (no active quote before) is gone; the oldest left replaced ret-1.
    EXPECT_EQ(history[0]["active"]["quote"]["payload"]["id"], "ret-1");
    EXPECT_EQ(history[9]["active"]["quote"]["payload"]["id"], "ret-10");
    EXPECT_EQ(p["quoteRoundtrip"]["active"]["quote"]["payload"]["id"], "ret-11");
}

// Each case breaks one precondition of applyQuoteCosts and expects its sentence; an empty sentence
// means the take-over goes through.
TEST(QuoteCosts, Refusals) {
    Json phase = project();
    phase["phaseComparison"] = {{"enabled", true}};
    QuoteSample battery;
    battery.lines = {{"pv", 100, 100}, {"battery", 50, 50}};
    // A battery line of 0 is accepted without a battery, so the refusal depends on the amount and
    // not on the line being there.
    QuoteSample zeroBattery;
    zeroBattery.lines = {{"pv", 100, 100}, {"battery", 0, 0}};
    QuoteSample foreign;
    foreign.projectId = "p-99";
    // The battery is still enabled in this project, yet full feed-in refuses storage costs with
    // the same sentence as a project without one.
    Json fullFeedIn = project();
    fullFeedIn["economics"]["fullFeedIn"] = true;
    struct Case {
        const char* name;
        Json project;
        QuoteSample sample;
        // Held as Json because takeOver's integer parameter could not carry the 12.5 of the last
        // case.
        Json further;
        const char* basis;
        std::string sentence;
    };
    const std::string range = "Weitere Anlagenkosten: gültige ganze Zahl erforderlich.";
    const Case cases[] = {
        {"phase comparison", phase, {}, 0, "net", kQuotePhaseComparison},
        {"storage costs without a battery", project(false), battery, 0, "net", kQuoteStorageWithoutBattery},
        {"storage costs under full feed-in", fullFeedIn, battery, 0, "net", kQuoteStorageWithoutBattery},
        {"battery lines of 0 without a battery", project(false), zeroBattery, 0, "net", ""},
        {"another project", project(), foreign, 0, "net", kQuoteOfOtherProject},
        {"price basis", project(), {}, 0, "", "Netto- oder Bruttopreisbasis wählen."},
        {"negative further costs", project(), {}, -1, "net", range},
        {"further costs above the range", project(), {}, 1000000001, "net", range},
        {"further costs as a real", project(), {}, 12.5, "net", range},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] {
                      applyQuoteCosts(c.project, "p-17", test::quoteEnvelope(c.sample), c.further, c.basis);
                  }),
                  c.sentence)
            << c.name;
    }
}

TEST(QuoteCosts, OneTimeCosts) {
    Json p = project();
    EXPECT_EQ(sumOneTimeCosts(p), 13500);
    p["ggv"] = {{"enabled", true}, {"setupCost", 900}};
    p["system"]["electricalYield"] = {
        {"optimizer", {{"enabled", true}, {"moduleKeys", Json::array({"a", "b", "c"})}, {"unitCost", 50},
                       {"accessoryCost", 100}}}};
    p["groundPark"] = {{"enabled", true}, {"costs", {{"connectionInvest", 2000}}}};
    // The optimizer counts per module key plus its accessories: 3 * 50 + 100 = 250.
    EXPECT_EQ(sumOneTimeCosts(p), 13500 + 900 + 250 + 2000);
    p["ggv"]["enabled"] = false;
    p["system"]["electricalYield"]["optimizer"]["enabled"] = false;
    p["groundPark"]["enabled"] = false;
    // An amount stored as text counts as 0, so the sum is 9000 + 4000 = 13000, with the
    // switched-off parts left out as well.
    p["economics"]["investOther"] = "500";
    EXPECT_EQ(sumOneTimeCosts(p), 13000);
    EXPECT_EQ(sumOneTimeCosts(Json::object()), 0);
}

TEST(QuoteCosts, FurtherCostsText) {
    struct Case {
        const char* text;
        // The mark cannot clash with a real amount, since negative input is refused.
        std::int64_t cents;  // -1: refused
    };
    // Both comma and point work as the decimal sign, but a grouping point beside a comma is
    // refused. Spaces around the number are ignored, and half a cent rounds up: "0,005" gives 1.
    const Case cases[] = {
        {"1234,56", 123456}, {"1.234,56", -1}, {"0", 0},      {" 12,5 ", 1250}, {"0,005", 1},
        {"", -1},            {"-1", -1},       {"abc", -1},   {"inf", -1},      {"12 €", -1},
        {"2500.00", 250000},
    };
    for (const Case& c : cases) {
        if (c.cents < 0) {
            EXPECT_EQ(sentenceOf([&] { parseFurtherCostsCents(c.text); }), kFurtherCostsRefused) << c.text;
        } else {
            EXPECT_EQ(parseFurtherCostsCents(c.text), c.cents) << c.text;
        }
    }
    // The field shows the amount as a person types it, and reads it back unchanged.
    EXPECT_EQ(initialFurtherCostsText(project()), "0");
    for (const std::int64_t cents : {250005LL, 123450LL, 100000000LL}) {
        const std::string shown = initialFurtherCostsText(takeOver(project(), QuoteSample{}, cents));
        // A point in the shown text would mean grouping, as in "1.234,56", which the parser
        // refuses.
        EXPECT_EQ(shown.find('.'), std::string::npos) << shown;
        EXPECT_EQ(parseFurtherCostsCents(shown), cents) << shown;
    }
    EXPECT_EQ(initialFurtherCostsText(takeOver(project(), QuoteSample{}, 250005)), "2500,05");
}

TEST(QuoteCosts, QuoteOptionText) {
    struct Case {
        Json summary;
        const char* text;
    };
    // The gross amount is rounded to whole euros: 123456789 cents are 1.234.567,89 and show as
    // 1.234.568, and 50 cents show as 1. An amount given as text shows as 0, and an empty number
    // as "Angebotsentwurf".
    const Case cases[] = {
        {{{"id", "q1"}, {"number", "A-17"}, {"revision", 3}, {"companyName", "Solar Berg GmbH"}, {"grossCents", 123456789}},
         "A-17 · Stand 3\nSolar Berg GmbH · 1.234.568 € brutto"},
        {{{"id", "q2"}, {"number", ""}, {"revision", 1}, {"companyName", "Ohm"}, {"grossCents", "1200"}},
         "Angebotsentwurf · Stand 1\nOhm · 0 € brutto"},
        {{{"id", "q3"}, {"number", "B"}, {"revision", 2}, {"companyName", "Ohm"}, {"grossCents", 50}},
         "B · Stand 2\nOhm · 1 € brutto"},
    };
    for (const Case& c : cases) EXPECT_EQ(quoteOptionText(c.summary), c.text);
}

TEST(QuoteCosts, AnIndentedQuoteReturnIsReadByItsCompactSize) {
    Json envelope = test::largestQuoteEnvelope();
    const std::string indented = writeJsonIndented(envelope);
    // These two guard the fixture: the test proves something only while the compact form is within
    // 512000 bytes and the indented form is over it.
    ASSERT_LE(writeJson(envelope).size(), 512000u);
    ASSERT_GT(indented.size(), 512000u);

    Json read;
    EXPECT_EQ(sentenceOf([&] { read = readQuoteReturnFile(indented); }), "");
    EXPECT_EQ(read, envelope);
    EXPECT_EQ(sentenceOf([&] { checkQuoteReturn(read, "p-17"); }), "");
    // One more note passes the file read and fails the envelope's own limit.
    Json& issues = envelope["payload"]["technicalIssues"];
    issues.push_back(issues.back());
    // The digest is renewed so that the size is the only thing left to refuse.
    envelope["sha256"] = payloadDigest(envelope["payload"]);
    EXPECT_EQ(sentenceOf([&] { checkQuoteReturn(readQuoteReturnFile(writeJsonIndented(envelope)), "p-17"); }),
              "Austauschdatei ist zu groß.");
}

TEST(QuoteCosts, QuoteReturnFile) {
    // The file itself is capped as the other JSON pickers cap theirs.
    const std::string text = writeJson(test::quoteEnvelope());
    // Trailing spaces are valid JSON whitespace, so they bring the file to exactly 8388608 bytes
    // without changing its content; one more space is refused.
    std::string padded = text + std::string(8388608 - text.size(), ' ');
    EXPECT_EQ(readQuoteReturnFile(padded), test::quoteEnvelope());
    EXPECT_EQ(sentenceOf([&] { readQuoteReturnFile(padded + " "); }), "Austauschdatei ist zu groß.");
    EXPECT_EQ(sentenceOf([&] { readQuoteReturnFile(R"({"__proto__": 1})"); }), "Ungültiger Importschlüssel.");

    EXPECT_EQ(sentenceOf([&] { checkQuoteReturn(test::quoteEnvelope(), "p-17"); }), "");
    EXPECT_EQ(sentenceOf([&] { checkQuoteReturn(test::quoteEnvelope(), "p-18"); }), kQuoteOfOtherProject);
    Json deep = test::quoteEnvelope();
    Json nested = Json::array();
    for (int k = 0; k < 20; ++k) nested = Json::array({nested});
    // The digest is not renewed here, yet the expected sentence is about nesting, so the depth has
    // to be checked before the digest.
    deep["payload"]["technicalIssues"] = nested;
    EXPECT_EQ(sentenceOf([&] { checkQuoteReturn(deep, "p-17"); }), "Datei zu tief verschachtelt.");
}

}  // namespace
}  // namespace vantero
