/*
 * Checks the catalog that loadCatalogSnapshot builds from a store's settings and product rows.
 * Each test opens its own store in memory, writes settings or products into it, and compares the
 * resulting JSON or the text of the refusal.
 */
#include "workspace/catalog_snapshot.hpp"

#include <gtest/gtest.h>

#include "workspace/sqlite_statement.hpp"

namespace vantero {
namespace {

// Catches FormatError only, so a failure of another kind, such as a database error, ends the test
// instead of passing as a refusal.
std::string message(const std::function<void()>& action) {
    try {
        action();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

TEST(CatalogSnapshot, FreshStoreGivesTheEmptyCatalog) {
    ProjectStore store = openProjectStore(":memory:");
    // Comparing the written text fixes the order of the keys as well as their values. A loaded
    // catalog has compatibilityRules even when the store has none, whereas emptyCatalog() leaves
    // that key out.
    EXPECT_EQ(writeJson(loadCatalogSnapshot(store, "Sonnendach GmbH")),
              "{\"kind\":\"solkit.catalog\",\"schemaVersion\":3,\"currency\":\"EUR\",\"priceBasis\":\"gross\","
              "\"company\":\"Sonnendach GmbH\",\"products\":[],\"compatibilityRules\":[]}");
    EXPECT_EQ(writeJson(emptyCatalog()),
              "{\"kind\":\"solkit.catalog\",\"schemaVersion\":3,\"currency\":\"EUR\",\"priceBasis\":\"gross\","
              "\"company\":\"\",\"products\":[]}");
}

TEST(CatalogSnapshot, SettingsAreReadAndChecked) {
    ProjectStore store = openProjectStore(":memory:");
    writeSetting(store, "priceBasis", "net");
    writeSetting(store, "compatibilityRules", "[]");
    const Json catalog = loadCatalogSnapshot(store, "Firma");
    EXPECT_EQ(catalog["priceBasis"], "net");
    EXPECT_TRUE(catalog["compatibilityRules"].is_array());

    writeSetting(store, "priceBasis", "brutto");
    EXPECT_EQ(message([&] { loadCatalogSnapshot(store, "Firma"); }), "Preisbasis ungültig.");
    // Each setting is put back to a valid value before the next one is broken, so every refusal
    // has a single cause.
    writeSetting(store, "priceBasis", "gross");
    writeSetting(store, "compatibilityRules", "{}");
    EXPECT_EQ(message([&] { loadCatalogSnapshot(store, "Firma"); }), "Kompatibilitätsbestand ungültig.");
    writeSetting(store, "compatibilityRules", "[");
    EXPECT_THROW(loadCatalogSnapshot(store, "Firma"), FormatError);
    writeSetting(store, "compatibilityRules", "[]");
    // One character above the limit of 500.
    EXPECT_EQ(message([&] { loadCatalogSnapshot(store, std::string(501, 'F')); }),
              "Firma: Text mit höchstens 500 Zeichen erforderlich.");
}

// Passes the checks as it stands; the refusal test changes nothing but the category.
Json article(const std::string& id, const std::string& name) {
    return {{"id", id}, {"sku", "S-" + id}, {"name", name}, {"unit", "Stk"}, {"notes", ""},
            {"category", "other"}, {"price", 10}};
}

// Inserts straight into the table without checking the article, which is how an invalid one can
// get into the store.
void storeArticle(const ProjectStore& store, const Json& a) {
    Statement st(store.connection(), "INSERT INTO products(id,name,content) VALUES(?,?,?)");
    st.bind(1, a["id"].get<std::string>()).bind(2, a["name"].get<std::string>()).bind(3, writeJson(a)).run();
}

TEST(CatalogSnapshot, ProductsComeInNameOrderWithoutCaseAndAreChecked) {
    ProjectStore store = openProjectStore(":memory:");
    // Inserted out of order and in mixed case on purpose. A comparison by bytes would put "Alpha"
    // and "Gamma" before "beta", because capitals sort before small letters; the expected order is
    // a, b, c.
    storeArticle(store, article("b", "beta"));
    storeArticle(store, article("a", "Alpha"));
    storeArticle(store, article("c", "Gamma"));
    const Json catalog = loadCatalogSnapshot(store, "Firma");
    ASSERT_EQ(catalog["products"].size(), 3u);
    EXPECT_EQ(catalog["products"][0], article("a", "Alpha"));
    EXPECT_EQ(catalog["products"][1]["id"], "b");
    EXPECT_EQ(catalog["products"][2]["id"], "c");

    Json broken = article("d", "Delta");
    broken["category"] = "kabel";
    storeArticle(store, broken);
    // One invalid article makes the whole load fail, although the three valid ones are still
    // there.
    EXPECT_EQ(message([&] { loadCatalogSnapshot(store, "Firma"); }), "Artikelkategorie ungültig.");
}

}  // namespace
}  // namespace vantero
