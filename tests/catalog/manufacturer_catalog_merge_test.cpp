/*
 * Merges manufacturer catalogues into in-memory project stores and checks which articles and rules
 * are added, which stay untouched and when the whole merge fails. The documents are either the
 * shipped catalogue from the assets folder or small ones built by the helpers here, and results
 * are read back with storedArticle, productCount or a catalogue snapshot. The shipped data is also
 * checked without a store, including the compatibility rule whose stamps must equal the
 * fingerprints of the two articles it joins. Each merge test opens its own store, so the counts
 * start from nothing.
 */
#include "catalog/manufacturer_catalog.hpp"

#include <gtest/gtest.h>

#include "catalog/catalog_article.hpp"
#include "design/battery_compatibility.hpp"
#include "design/battery_selection.hpp"
#include "design/product_checks.hpp"
#include "support/format_failure.hpp"
#include "product_rows.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {
namespace {

using test::productCount;
using test::storedArticle;

// An article with an open price: price is null and pricePending is true, the form the merge
// accepts for new articles. It has no release record; tests that need one add it.
Json draftArticle(const std::string& id, const std::string& category = "pv") {
    Json article = {{"id", id},       {"sku", id + "-sku"},    {"name", "Artikel " + id}, {"unit", "Stück"},
                    {"notes", ""},    {"category", category}, {"manufacturer", "Muster"}, {"price", nullptr},
                    {"pricePending", true}};
    return article;
}

// Wraps products in the header the merge expects. The manufacturerCatalog flag decides whether the
// merge takes the document at all.
Json manufacturerDocument(Json products) {
    return {{"kind", "solkit.catalog"}, {"schemaVersion", 3},      {"currency", "EUR"},
            {"priceBasis", "gross"},    {"company", "Hersteller"}, {"manufacturerCatalog", true},
            {"catalogVersion", "T1"},   {"products", std::move(products)}};
}

// The registry entry comes in as eligible, so a false after the merge is the work of the merge.
// fetchedAt is pasted into the JSON text as it is and must need no escaping.
Json registryInverter(const std::string& fetchedAt) {
    return parseJson(R"({"id": "zerez:ze-1", "sku": "WR-5", "name": "Wechselrichter 5", "unit": "Stück",
      "notes": "", "category": "inverter", "manufacturer": "Muster", "price": null, "pricePending": true,
      "registry": {"sourceUrl": "https://register.example/1", "zerezId": "ZE-TEST-1", "status": "gültig",
        "model": "WR-5", "fetchedAt": ")" +
                     fetchedAt + R"(", "eligible": true, "verified": null}})");
}

TEST(ShippedManufacturerCatalog, IsAManufacturerCatalogOfOpenPricedDrafts) {
    const Json catalog = loadManufacturerCatalog(assetsDirectory());
    EXPECT_EQ(catalog["manufacturerCatalog"], Json(true));
    // Asserted before the loop, which would pass without checking anything if the list were empty.
    ASSERT_GE(catalog["products"].size(), 5u);
    for (const Json& article : catalog["products"]) {
        SCOPED_TRACE(article["id"].get<std::string>());
        EXPECT_NO_THROW(validateCatalogArticle(article));
        EXPECT_EQ(article["pricePending"], Json(true));
        EXPECT_TRUE(article["price"].is_null());
        EXPECT_EQ(article["release"]["status"], Json("draft"));
        EXPECT_FALSE(article.contains("registry"));
    }
}

// The shipped hybrid inverter and battery as the publisher's signed update
// releases them: the data as shipped, with a release record over them.
Json releasedAsShipped(const Json& catalog, const std::string& id) {
    // An unknown id falls through to a null Json, which the caller catches with is_object(). The
    // shipped article is copied before its release record is replaced, so the catalogue stays as
    // loaded.
    for (const Json& article : catalog["products"]) {
        if (article["id"] != id) continue;
        Json released = article;
        released["release"] = {{"status", "released"},          {"reason", ""},
                               {"revision", 1},                 {"reviewer", "Vantero Herstellerbestand"},
                               {"reviewedAt", "2025-06-30"},    {"documentVersion", "2025.2"},
                               {"fingerprint", fingerprintProduct(article)}};
        return released;
    }
    return nullptr;
}

TEST(ShippedManufacturerCatalog, CarriesTheRuleOfItsOwnHybridAndBatteryPair) {
    const Json catalog = loadManufacturerCatalog(assetsDirectory());
    // The test reads rule 0 and compares it with one fixed pair, so there must be exactly one.
    ASSERT_EQ(catalog["compatibilityRules"].size(), 1u);
    const Json& rule = catalog["compatibilityRules"][0];
    EXPECT_EQ(rule["status"], Json("released"));
    const Json inverter = releasedAsShipped(catalog, "hk-wr-hybrid-10");
    const Json battery = releasedAsShipped(catalog, "hk-speicher-lfp-10");
    ASSERT_TRUE(inverter.is_object() && battery.is_object());
    // The stamps name the articles as shipped, so the rule holds for them.
    EXPECT_EQ(rule["inverterStamp"], Json(fingerprintProduct(inverter)));
    EXPECT_EQ(rule["batteryStamp"], Json(fingerprintProduct(battery)));

    // Only the two released articles are left, so an unreleased product cannot be what decides the
    // verdict. Without a selection the pair stops at the request to confirm firmware and
    // accessories.
    Json released = catalog;
    released["products"] = Json::array({inverter, battery});
    EXPECT_EQ(evaluateInverterBatteryCompatibility(released, "hk-wr-hybrid-10", "hk-speicher-lfp-10")["reason"],
              Json("Firmware und Zubehör am konkreten System noch bestätigen."));
    // Confirmed on the concrete system with listed firmware, the pair combines.
    Json selection = {{"inverterFirmware", "2.5.0"},  {"batteryFirmware", "1.9.0"},
                      {"verificationNote", ""},       {"conditionsConfirmed", true},
                      {"ruleStamp", canonicalJson(rule)}};
    // The selection carries the canonical text of the rule as ruleStamp, which ties the
    // confirmation to the rule in exactly this wording.
    const Json verdict =
        evaluateInverterBatteryCompatibility(released, "hk-wr-hybrid-10", "hk-speicher-lfp-10", 1, selection);
    EXPECT_EQ(verdict["status"], Json("compatible")) << verdict["reason"];
    // The project's battery starts at 0.0 kWh and 0.0 kW, so the 10.2 and 6.0 found afterwards can
    // only come from combining it with the chosen article.
    Json project = {{"schemaVersion", 1},
                    {"system", {{"inverterKw", 10.0}, {"phases", 3}}},
                    {"battery", {{"enabled", false}, {"usableKwh", 0.0}, {"powerKw", 0.0}, {"coupling", "dc"}}}};
    const Json combined = buildBatteryCombinationProject(project, released, "hk-wr-hybrid-10",
                                                         "hk-speicher-lfp-10", selection, 1);
    EXPECT_EQ(combined["battery"]["usableKwh"], Json(10.2));
    EXPECT_EQ(combined["battery"]["powerKw"], Json(6.0));
    EXPECT_EQ(combined["batterySelection"]["batteryId"], Json("hk-speicher-lfp-10"));
}

TEST(ManufacturerMerge, BringsTheShippedRulesTheStoreLacksAndKeepsThoseItHolds) {
    const Json catalog = loadManufacturerCatalog(assetsDirectory());
    const std::string ruleId = catalog["compatibilityRules"][0]["id"].get<std::string>();
    {
        ProjectStore store = openProjectStore(kInMemoryStorePath);
        mergeManufacturerCatalog(store, catalog);
        // The second merge must not add the rule again; the snapshot still holds one.
        mergeManufacturerCatalog(store, catalog);
        const Json rules = loadCatalogSnapshot(store, "Firma")["compatibilityRules"];
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(canonicalJson(rules[0]), canonicalJson(catalog["compatibilityRules"][0]));
        // The merged drafts await their release: the rule is found, the
        // open review is named.
        const Json snapshot = loadCatalogSnapshot(store, "Firma");
        EXPECT_EQ(evaluateInverterBatteryCompatibility(snapshot, "hk-wr-hybrid-10", "hk-speicher-lfp-10")["reason"],
                  Json("Hybrid-Wechselrichter 10 kW dreiphasig: Produktprüfung offen."));
    }
    // A rule of that id from a signed update stays as the update left it.
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    // Same id as the shipped rule but revision 2, so the stored revision tells which of the two
    // survived. It is written straight into the compatibilityRules setting, a JSON array, before
    // the merge runs.
    Json updated = catalog["compatibilityRules"][0];
    updated["revision"] = 2;
    writeSetting(store, "compatibilityRules", writeJson(Json::array({updated})));
    mergeManufacturerCatalog(store, catalog);
    const Json rules = loadCatalogSnapshot(store, "Firma")["compatibilityRules"];
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]["revision"], Json(2));
    EXPECT_EQ(rules[0]["id"], Json(ruleId));
}

TEST(ManufacturerMerge, AddsMissingArticlesAsDraftsOnceAndBringsDeletedOnesBack) {
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    const Json catalog = loadManufacturerCatalog(assetsDirectory());
    const auto total = static_cast<int>(catalog["products"].size());
    // The return value counts the articles added, not those looked at: the first merge gives the
    // total, the second gives 0.
    EXPECT_EQ(mergeManufacturerCatalog(store, catalog), total);
    EXPECT_EQ(mergeManufacturerCatalog(store, catalog), 0);
    const Json merged = storedArticle(store, "hk-wr-hybrid-10");
    EXPECT_EQ(merged["release"]["reason"], Json("Unsignierter Erstimport – Prüfung offen"));
    EXPECT_EQ(merged["electrical"]["reviewed"], Json(false));

    // The row is removed by plain SQL. The merge goes by what the products table holds now, so it
    // adds this one article again and returns 1.
    execSql(store.connection(), "DELETE FROM products WHERE id='hk-wr-hybrid-10'");
    EXPECT_EQ(mergeManufacturerCatalog(store, catalog), 1);
    EXPECT_NO_THROW(loadCatalogSnapshot(store, "Betrieb"));
}

TEST(ManufacturerMerge, ExistingArticleKeepsPriceNotesAndRelease) {
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    // Price, notes and release all differ from the shipped article of the same id, and the row is
    // inserted directly, so any overwriting by the merge would show in the comparison at the end.
    Json own = draftArticle("a");
    own["price"] = 99.5;
    own["pricePending"] = false;
    own["notes"] = "eigener Preis";
    own["release"] = {{"status", "blocked"}, {"reason", "gesperrt"}, {"revision", 3}};
    Statement(store.connection(), "INSERT INTO products(id,name,content) VALUES('a','Artikel a',?)")
        .bind(1, writeJson(own))
        .run();

    Json shipped = draftArticle("a");
    shipped["release"] = {{"status", "draft"}, {"revision", 1}};
    // A priced article that the store already holds does not matter.
    Json priced = draftArticle("b");
    // "b" has an open price and is not in the store, so it is the one addition counted. "a" is
    // already held and is skipped, although its shipped release record differs.
    EXPECT_EQ(mergeManufacturerCatalog(store, manufacturerDocument({shipped, priced})), 1);
    EXPECT_EQ(canonicalJson(storedArticle(store, "a")), canonicalJson(own));
}

// The valid draft "a" comes first in the document and still must not be stored. One priced new
// article leaves the table as it was, with 0 rows.
TEST(ManufacturerMerge, OnePricedMissingArticleFailsTheWholeMerge) {
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    Json priced = draftArticle("b");
    priced["price"] = 10;
    priced["pricePending"] = false;
    EXPECT_EQ(testing_support::sentenceOf([&] { mergeManufacturerCatalog(store, manufacturerDocument({draftArticle("a"), priced})); }), "Hersteller-Erstkatalog muss offene Kundenpreise verwenden.");
    EXPECT_EQ(productCount(store), 0);
}

TEST(ManufacturerMerge, RefusesACatalogThatIsNoManufacturerCatalog) {
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    Json document = manufacturerDocument({draftArticle("a")});
    // The article itself would be accepted; the absent flag is the only reason for the refusal.
    document.erase("manufacturerCatalog");
    EXPECT_EQ(testing_support::sentenceOf([&] { mergeManufacturerCatalog(store, document); }), "Kein Herstellerkatalog.");
    EXPECT_EQ(productCount(store), 0);
}

// The first store has no equipmentReleasedAt setting, so the entry stays eligible. In the second
// the release time is midnight at +01:00, which is 23:00 UTC on the day before and still about a
// month after fetchedAt, so the entry loses its eligibility.
TEST(ManufacturerMerge, RegisterDataOlderThanTheLastEquipmentReleaseIsNotEligible) {
    const Json document = manufacturerDocument({registryInverter("2026-01-01T00:00:00Z")});
    {
        ProjectStore store = openProjectStore(kInMemoryStorePath);
        mergeManufacturerCatalog(store, document);
        EXPECT_EQ(storedArticle(store, "zerez:ze-1")["registry"]["eligible"], Json(true));
    }
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    writeSetting(store, "equipmentReleasedAt", "2026-02-01T00:00:00+01:00");
    mergeManufacturerCatalog(store, document);
    EXPECT_EQ(storedArticle(store, "zerez:ze-1")["registry"]["eligible"], Json(false));
}

TEST(ManufacturerMerge, ArticleWithoutReleaseKeepsItsReviewedElectricalData) {
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    Json catalog = loadManufacturerCatalog(assetsDirectory());
    Json module = catalog["products"][0];
    // Without a release record the merge stores the article as it came: reviewed stays true,
    // checkedAt is kept, and a maxReverseCurrent of 0 remains a number and is not taken for a
    // missing value. Comparing the canonical text also shows that no release record was added.
    module.erase("release");
    module["electrical"]["reviewed"] = true;
    module["electrical"]["checkedAt"] = "2025-01-10";
    module["electrical"]["maxReverseCurrent"] = 0;
    mergeManufacturerCatalog(store, manufacturerDocument({module}));
    const Json stored = storedArticle(store, module["id"].get<std::string>());
    EXPECT_EQ(canonicalJson(stored), canonicalJson(module));
}

}  // namespace
}  // namespace vantero
