/*
 * Builds a small valid catalogue, breaks it in one place and compares the message of the
 * FormatError that validateCatalogFile throws. The builders return fresh Json on each call, so a
 * test can edit its document without touching another's. failure turns the outcome into text, with
 * an empty one for acceptance, and the tests compare that text. Where a document breaks several
 * rules at once, the expected sentence also fixes which check has to run first.
 */
#include <gtest/gtest.h>

#include "document/catalog_file.hpp"
#include "support/catalog_samples.hpp"

using namespace vantero;

namespace {

Json makeCatalog() {
    return Json{{"kind", "solkit.catalog"}, {"schemaVersion", 3}, {"currency", "EUR"}, {"priceBasis", "net"},
                {"company", "Solar Muster GmbH"}, {"products", Json::array()}};
}

// Articles differ in nothing but their id, so a refusal as duplicate can only come from the id.
Json article(const std::string& id) {
    Json a = samples::moduleArticle();
    a["id"] = id;
    return a;
}

// Carries the full set of keys a draft needs to pass; RuleIdsAreUnique shows that a rule with
// nothing but an id is refused.
Json draftRule(const std::string& id) {
    Json rule{{"id", id}, {"status", "draft"}, {"revision", 1}, {"inverterStamp", ""}, {"batteryStamp", ""}};
    for (const char* key : {"inverterId", "batteryId", "source", "documentVersion", "inverterFirmware",
                            "batteryFirmware", "accessories", "reviewer", "reviewedAt", "reason"}) {
        rule[key] = "";
    }
    return rule;
}

// Catches FormatError alone, so an exception of another type escapes and fails the test instead of
// passing for a refusal.
std::string failure(const Json& document) {
    try {
        validateCatalogFile(document);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(CatalogFile, DocumentRulesInOrder) {
    const struct {
        void (*edit)(Json&);
        const char* message;
    } cases[] = {
        {[](Json& c) { c["kind"] = "solkit.project"; }, "Katalogformat ungültig."},
        {[](Json& c) { c["schemaVersion"] = 4; }, "Katalogformat ungültig."},
        {[](Json& c) { c["schemaVersion"] = "3"; }, "Katalogformat ungültig."},
        {[](Json& c) { c["currency"] = "CHF"; }, "Katalogformat ungültig."},
        {[](Json& c) { c["priceBasis"] = "brutto"; }, "Preisbasis ungültig."},
        {[](Json& c) { c.erase("company"); }, "Firma: Text mit höchstens 500 Zeichen erforderlich."},
        {[](Json& c) { c["company"] = std::string(501, 'f'); }, "Firma: Text mit höchstens 500 Zeichen erforderlich."},
        {[](Json& c) { c["products"] = Json::object(); }, "Zu viele Artikel."},
        {[](Json& c) {
             // One more than the 5000 that ArticlesAreCheckedAndUnique accepts. The entries are
             // empty objects, so the count has to be refused before an article is looked at.
             for (int i = 0; i < 5001; ++i) c["products"].push_back(Json::object());
         },
         "Zu viele Artikel."},
        {[](Json& c) { c["compatibilityRules"] = Json::object(); }, "Kompatibilitätsbestand ungültig."},
        {[](Json& c) { c["compatibilityRules"] = Json::array({7}); }, "Kompatibilitätsregel ungültig."},
        {[](Json& c) {
             c["compatibilityRules"] = Json::array();
             // A single 7 gives "Kompatibilitätsregel ungültig." in the case above; with 10001 of
             // them the sentence about the whole list must win, so the count is checked first.
             for (int i = 0; i < 10001; ++i) c["compatibilityRules"].push_back(7);
         },
         "Kompatibilitätsbestand ungültig."},
    };
    for (const auto& c : cases) {
        Json catalog = makeCatalog();
        c.edit(catalog);
        EXPECT_EQ(failure(catalog), c.message) << c.message;
    }
    EXPECT_EQ(failure(Json::array()), "Katalogformat ungültig.");
}

TEST(CatalogFile, ImportGuardRunsFirst) {
    Json deep = makeCatalog();
    Json* level = &deep["extra"];
    // Nests 16 objects below "extra", 17 with the root. Each pass fills the current slot with an
    // object before stepping into its "x".
    for (int i = 0; i < 16; ++i) {
        *level = Json::object();
        level = &(*level)["x"];
    }
    *level = 1;
    // Breaks a second rule on purpose: the depth sentence must still come out, not the one about
    // the format.
    deep["kind"] = "kaputt";
    EXPECT_EQ(failure(deep), "Datei zu tief verschachtelt.");
    Json proto = makeCatalog();
    proto["__proto__"] = 1;
    EXPECT_EQ(failure(proto), "Ungültiger Importschlüssel.");
}

TEST(CatalogFile, ReturnsAnIndependentCopy) {
    Json catalog = makeCatalog();
    catalog["compatibilityRules"] = Json::array();
    Json copy = validateCatalogFile(catalog);
    EXPECT_EQ(writeJson(copy), writeJson(catalog));
    copy["company"] = "anders";
    EXPECT_EQ(catalog["company"], "Solar Muster GmbH");
    // A null list of rules counts as absent.
    catalog["compatibilityRules"] = nullptr;
    EXPECT_EQ(failure(catalog), "");
}

TEST(CatalogFile, ArticlesAreCheckedAndUnique) {
    FixedClock clock(samples::kNow);
    // Holds the active clock at the samples' moment for the whole test. It is declared after the
    // clock it refers to, so it is destroyed first.
    ScopedClock scoped(clock);
    Json catalog = makeCatalog();
    for (int i = 0; i < 5000; ++i) {
        std::string id = std::to_string(i);
        id.insert(0, 1, 'a');
        catalog["products"].push_back(article(id));
    }
    EXPECT_EQ(failure(catalog), "");
    // Index 17 already holds a17, so the last article repeats it while the count stays at the
    // permitted 5000.
    catalog["products"][4999] = article("a17");
    EXPECT_EQ(failure(catalog), "Doppelte Artikel-ID.");
    // An article breaking its own rules fails with the article's sentence.
    catalog["products"][4999] = article("a5000");
    // a5000 is a new id, which leaves the missing name as the sole reason for refusal.
    catalog["products"][4999].erase("name");
    EXPECT_NE(failure(catalog), "");
    EXPECT_NE(failure(catalog), "Doppelte Artikel-ID.");
}

TEST(CatalogFile, RuleIdsAreUnique) {
    Json catalog = makeCatalog();
    catalog["compatibilityRules"] = Json::array({draftRule("r1"), draftRule("r2")});
    EXPECT_EQ(failure(catalog), "");
    catalog["compatibilityRules"].push_back(draftRule("r1"));
    EXPECT_EQ(failure(catalog), "Doppelte Regelkennung.");
    catalog["compatibilityRules"][2] = Json{{"id", "r3"}};
    EXPECT_NE(failure(catalog), "");
    EXPECT_NE(failure(catalog), "Doppelte Regelkennung.");
}
