// The catalog search and filter model.
#include "catalog/catalog_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantero {
namespace {

// Entries of extra are copied in last, so they overwrite the defaults: the "bat" article passes
// category "battery" and loses "module".
Json article(const std::string& id, const std::string& name, const std::string& sku, Json extra = Json::object()) {
    Json a{{"id", id}, {"name", name}, {"sku", sku}, {"category", "module"}, {"price", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
}

// The filter returns positions, not products. Looking each one up in the model's own list gives
// readable ids and keeps the result order, so the tests check order too.
std::vector<std::string> ids(const CatalogSearchModel& model, const std::vector<std::size_t>& shown) {
    std::vector<std::string> out;
    for (std::size_t k : shown) out.push_back(model.products()[k]["id"].get<std::string>());
    return out;
}

TEST(CatalogSearch, NormalisingLowersFullyAndDropsOnlyTheSeparators) {
    EXPECT_EQ(normalizeSearchText("WR 10K-TL (M1)"), "wr10ktlm1");
    EXPECT_EQ(normalizeSearchText("ÄRGER_Öl/Übel.x"), "ärgerölübelx");
    // Comma and plus stay, while the no-break space is dropped like a plain one.
    EXPECT_EQ(normalizeSearchText("a,b+c\u00A0d"), "a,b+cd");
    // The last capital sigma becomes σ and not the word-final ς, so the same letter matches
    // wherever it stands in a word.
    EXPECT_EQ(normalizeSearchText("ΣΑΣ"), "σασ");
}

TEST(CatalogSearch, QueryTokensJoinADimensionOnlyAfterAWordBorder) {
    // In "4 x 6" the x follows a blank and pulls the 6 to itself, giving "4" and "x6". In "4x 6"
    // it follows a digit, so nothing joins. In "x 10k" the number runs on into a letter, which
    // also prevents the join.
    struct Case {
        const char* name;
        const char* query;
        std::vector<std::string> tokens;
    } cases[] = {
        {"lower x", "4 x 6", {"4", "x6"}},
        {"upper X", "4 X 6", {"4", "x6"}},
        {"no border before x", "4x 6", {"4x", "6"}},
        {"digits run into a letter", "x 10k", {"x", "10k"}},
        {"separators only", " - / . ", {}},
        {"punctuation inside a token", "WR-10K.TL", {"wr10ktl"}},
    };
    for (const Case& c : cases) EXPECT_EQ(catalogQueryTokens(c.query), c.tokens) << c.name;
}

TEST(CatalogSearch, TokensMustAllOccurInTheJoinedSearchText) {
    // Neither article has the searched word in its name; both application values have to bring
    // "gebäudestrom" into the search text.
    const Json ggv{{"application", "ggv"}};
    const Json building{{"application", "building"}};
    CatalogSearchModel model(Json::array({
        article("wr", "Wandel Hybrid", "WR 10K-TL (M1)", {{"manufacturer", "Wandel"}}),
        article("g1", "Zähler", "Z1", {{"manufacturerSpec", ggv}}),
        article("g2", "Mieterstrom", "M2", {{"manufacturerSpec", building}}),
        article("b", "Platte", "P 4 x 6"),
    }));
    // "hybridwr" matches because the end of the name and the start of the sku meet without a gap.
    // A query of separators gives no tokens and so excludes nothing.
    struct Case {
        const char* name;
        const char* query;
        std::vector<std::string> shown;
    } cases[] = {
        {"article number with other punctuation", "WR-10K.TL", {"wr"}},
        {"umlaut application word", "gebäudestrom", {"g1", "g2"}},
        {"no transliteration", "gebaeudestrom", {}},
        {"across a field border", "hybridwr", {"wr"}},
        {"dimension token", "4 X 6", {"b"}},
        {"separators only show all", "- / .", {"wr", "g1", "g2", "b"}},
        {"two tokens", "wandel m1", {"wr"}},
    };
    // The three empty strings switch off the application, category and manufacturer filters,
    // leaving the query alone to decide.
    for (const Case& c : cases) EXPECT_EQ(ids(model, filterCatalogProducts(model, "", "", "", c.query)), c.shown) << c.name;
}

TEST(CatalogSearch, FiltersKeepCatalogOrder) {
    // An inverter with an integrated battery has to appear under the battery category as well, and
    // the query "all-in-one" has to find it.
    const Json aio{{"integratedBattery", {{"usableKwh", 5}}}};
    CatalogSearchModel model(Json::array({
        article("bal", "Balkon Set", "B1", {{"manufacturerSpec", {{"application", "balcony"}}}}),
        article("named", "Balkon Modul", "B2"),
        article("aio", "Kompakt", "K1", {{"category", "inverter"}, {"manufacturerSpec", aio}, {"manufacturer", "Zeta"}}),
        article("bat", "Speicher", "S1", {{"category", "battery"}, {"manufacturer", "alpha"}}),
        article("x", "Anderes", "A1", {{"manufacturer", "Ärger"}}),
    }));
    // "Balkon Modul" stays out: the filter goes by the application field, not by the name.
    EXPECT_EQ(ids(model, filterCatalogProducts(model, "balcony", "", "", "")), std::vector<std::string>{"bal"});
    EXPECT_EQ(ids(model, filterCatalogProducts(model, "", "battery", "", "")), (std::vector<std::string>{"aio", "bat"}));
    EXPECT_EQ(ids(model, filterCatalogProducts(model, "", "", "alpha", "")), std::vector<std::string>{"bat"});
    EXPECT_EQ(ids(model, filterCatalogProducts(model, "", "", "", "all-in-one")), std::vector<std::string>{"aio"});
    // Capitals sort before small letters and umlauts come last, hence Zeta before alpha. Articles
    // without a manufacturer add no entry.
    EXPECT_EQ(catalogManufacturers(model), (std::vector<std::string>{"Zeta", "alpha", "Ärger"}));
}

}  // namespace
}  // namespace vantero
