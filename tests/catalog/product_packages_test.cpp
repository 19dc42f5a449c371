// Own and ready-made product packages.
#include "catalog/product_packages.hpp"

#include <gtest/gtest.h>

#include "support/catalog_samples.hpp"
#include "workspace/project_store.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

// Provides a fixed time, an in-memory store and a gross-price catalog of module, inverter and
// battery. GoogleTest builds a new fixture for each test, so a test may alter the catalog or fill
// the store without affecting the others.
class ProductPackages : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    // Members are built in the order they are declared, so the clock must stay above the scope
    // that takes it.
    ScopedClock scoped{clock};
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    Json catalog{{"products", Json::array({samples::moduleArticle(), samples::inverterArticle(),
                                           samples::batteryArticle()})},
                 {"priceBasis", "gross"}};
    // A position is a full copy of the article with a quantity added, not a reference to a catalog
    // entry.
    static Json position(const Json& article, double quantity) {
        Json p = article;
        p["quantity"] = quantity;
        return p;
    }
};

TEST_F(ProductPackages, OwnPackagesAreCheckedCappedAndDeleted) {
    const Json positions = Json::array({position(samples::moduleArticle(), 10)});
    EXPECT_EQ(buildOwnPackage("p", "  Dach Süd  ", positions)["name"], "Dach Süd");
    // A name of blanks is empty after trimming and so falls below the minimum of one character.
    EXPECT_EQ(sentenceOf([&] { buildOwnPackage("p", "   ", positions); }), "Paketname mit 1–120 Zeichen eingeben.");
    EXPECT_NO_THROW(buildOwnPackage("p", std::string(120, 'a'), positions));
    EXPECT_EQ(sentenceOf([&] { buildOwnPackage("p", std::string(121, 'a'), positions); }),
              "Paketname mit 1–120 Zeichen eingeben.");
    EXPECT_EQ(sentenceOf([&] { buildOwnPackage("p", "Leer", Json::array()); }), "Paket benötigt 1–100 Positionen.");
    EXPECT_EQ(sentenceOf([&] { buildOwnPackage("p", "Null", Json::array({position(samples::moduleArticle(), 0)})); }),
              "Menge: gültige Zahl von 0,001 bis 100.000 erforderlich.");

    // The ids own0 to own99 all differ, which fills the store to its limit; the next new id is
    // refused.
    for (int k = 0; k < 100; ++k) saveOwnPackage(store, "own" + std::to_string(k), "Paket", positions);
    EXPECT_EQ(loadOwnPackages(store).size(), 100u);
    EXPECT_EQ(sentenceOf([&] { saveOwnPackage(store, "own100", "Paket", positions); }), "Höchstens 100 eigene Pakete.");
    deleteOwnPackage(store, "own7");
    EXPECT_EQ(loadOwnPackages(store).size(), 99u);
    // An object where the package list belongs must raise FormatError rather than pass as an empty
    // list.
    writeSetting(store, kOwnPackagesSetting, "{}");
    EXPECT_THROW(loadOwnPackages(store), FormatError);
}

TEST_F(ProductPackages, ResolvedPositionsCarryTheirCheckPoints) {
    Json blocked = samples::released(samples::moduleArticle());
    // The status is changed after the release was made, and the article then replaces the module
    // in the catalog, so the package meets a blocked product.
    blocked["release"]["status"] = "blocked";
    catalog["products"][0] = blocked;
    const Json package{{"id", "starter:1"},
                       {"name", "Start"},
                       {"items", Json::array({Json{{"productId", "mod-400"}, {"quantity", 20}},
                                              Json{{"productId", "gone"}, {"quantity", 1}},
                                              Json{{"productId", "inv-10"}, {"quantity", 1}},
                                              Json{{"productId", "bat-9"}, {"quantity", 2}}})}};
    // Items keep their order and number, so the indexes below match the package. An id not found
    // in the catalog stays as a placeholder with the id as its name and missing set to true.
    const Json resolved = resolvePackageItems(package, catalog);
    ASSERT_EQ(resolved.size(), 4u);
    EXPECT_EQ(resolved[0]["quantity"], 20);
    EXPECT_EQ(resolved[1], (Json{{"id", "gone"}, {"name", "gone"}, {"missing", true}, {"quantity", 1}}));
    const std::vector<std::string> points = listPackageCheckPoints(resolved, catalog);
    // Apart from the closing sentence the order of the points is left open, hence the search. The
    // inverter is listed for lacking a central release, although that alone does not stop it from
    // being added, as shown below.
    EXPECT_NE(std::find(points.begin(), points.end(), "gone: nicht im Katalog"), points.end());
    EXPECT_NE(std::find(points.begin(), points.end(), "Hybrid 10: Zentrale Produktfreigabe fehlt."), points.end());
    EXPECT_EQ(points.back(), "Gerätekombination benötigt eine gesonderte Prüfung.");
    EXPECT_FALSE(isPackageAddable(resolved));
    EXPECT_TRUE(isReadyMadePackage(package));

    // Without a release record an article stays addable.
    const Json unreleased = Json::array({resolved[2]});
    EXPECT_TRUE(isPackageAddable(unreleased));
    // The blocked module is checked alone, so the refusal cannot come from the missing article.
    EXPECT_FALSE(isPackageAddable(Json::array({resolved[0]})));
}

TEST_F(ProductPackages, AddingAPackageKeepsTheHundredPositionsAndTheBasis) {
    ProjectPositions positions;
    for (int k = 0; k < 95; ++k) positions.items.push_back(position(samples::moduleArticle(), 1));
    Json six = Json::array();
    for (int k = 0; k < 6; ++k) six.push_back(position(samples::moduleArticle(), 1));
    // 95 + 6 = 101 is over the limit. The append is all or nothing: the list still holds 95 and
    // not a partly filled 100.
    EXPECT_EQ(sentenceOf([&] { appendPackagePositions(positions, six, "gross"); }), "Höchstens 100 Positionen.");
    EXPECT_EQ(positions.items.size(), 95u);
    // With five left the number fits exactly, 95 + 5 = 100, so the next refusal can come from the
    // price basis alone.
    six.erase(six.begin());
    EXPECT_EQ(sentenceOf([&] { appendPackagePositions(positions, six, "net"); }),
              "Preisbasis von Projekt und Katalog muss übereinstimmen.");
    appendPackagePositions(positions, six, "gross");
    EXPECT_EQ(positions.items.size(), 100u);
}

}  // namespace
}  // namespace vantero
