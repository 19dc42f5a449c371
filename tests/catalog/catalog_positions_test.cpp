// Project positions, the product draft and the all-in-one rules.
#include "catalog/catalog_positions.hpp"

#include <gtest/gtest.h>

#include "catalog/integrated_storage.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

// Builds a project with adopted positions and a price basis but without a catalogDraft; tests that
// need a draft add it themselves.
Json projectWithOffer(const Json& offer, const std::string& basis) {
    return Json{{"offerItems", offer}, {"economics", {{"priceBasis", basis}}}};
}

// The bases net and gross are set against each other in the calls, so the returned basis shows
// which source was used.
TEST(CatalogPositions, OpeningTakesTheDraftThenTheProjectThenTheCatalogBasis) {
    Json item = samples::moduleArticle();
    item["quantity"] = 2;
    Json project = projectWithOffer(Json::array({item}), "net");
    ProjectPositions open = openProjectPositions(project, "gross");
    EXPECT_EQ(open.items.size(), 1u);
    EXPECT_EQ(open.priceBasis, "net");
    // An empty draft still wins over the one offered item: having removed everything is a state of
    // its own and must not bring the offer back.
    project["catalogDraft"] = Json{{"items", Json::array()}, {"priceBasis", "gross"}};
    open = openProjectPositions(project, "net");
    EXPECT_TRUE(open.items.empty());
    EXPECT_EQ(open.priceBasis, "gross");
    // No positions yet: the project's own basis, not the catalog's; the
    // catalog's only where the project names none.
    EXPECT_EQ(openProjectPositions(projectWithOffer(Json::array(), "net"), "gross").priceBasis, "net");
    // Without economics only the argument is left. Asking with both bases rules out a fixed
    // default.
    EXPECT_EQ(openProjectPositions(Json{{"offerItems", Json::array()}}, "net").priceBasis, "net");
    EXPECT_EQ(openProjectPositions(Json{{"offerItems", Json::array()}}, "gross").priceBasis, "gross");
}

// Fills one list step by step, so the order matters: the basis is set by the first product, and
// the refusals are tried against a list that already holds some.
TEST(CatalogPositions, AddingRefusesOpenPricesThe101stAndAnotherBasis) {
    ProjectPositions positions;
    const Json module = samples::moduleArticle();
    addProductToPositions(positions, module, "gross");
    addProductToPositions(positions, module, "gross");
    // Has to stop the test on failure, because the next line reads the second element.
    ASSERT_EQ(positions.items.size(), 2u);
    // Adding the same product again gives a second position with quantity 1 and does not raise the
    // quantity of the first.
    EXPECT_EQ(positions.items[1]["quantity"], 1);
    Json open = module;
    open["pricePending"] = true;
    // The price is removed as well, since a pending price may not hold a number.
    open.erase("price");
    EXPECT_EQ(sentenceOf([&] { addProductToPositions(positions, open, "gross"); }),
              "Zuerst den eigenen Preis beim Artikel eintragen.");
    EXPECT_EQ(sentenceOf([&] { addProductToPositions(positions, module, "net"); }),
              "Projekt und Katalog haben verschiedene Preisbasen. Positionen zuerst entfernen.");
    while (positions.items.size() < 100) addProductToPositions(positions, module, "gross");
    EXPECT_EQ(sentenceOf([&] { addProductToPositions(positions, module, "gross"); }), "Höchstens 100 Positionen.");
    // The refused call must leave the list as it was, at 100.
    EXPECT_EQ(positions.items.size(), 100u);
    // A list without positions has no basis to clash with, so it takes over the one passed in.
    ProjectPositions empty;
    addProductToPositions(empty, module, "net");
    EXPECT_EQ(empty.priceBasis, "net");
}

// A draft is kept if items or basis differ from the adopted offer. The same item in net against an
// offer in gross therefore needs one, while an empty list against an empty offer does not.
TEST(CatalogPositions, DraftIsStoredOnlyWhileItDiffersFromTheAdoptedState) {
    Json item = samples::moduleArticle();
    item["quantity"] = 1;
    struct Case {
        const char* name;
        Json offer;
        Json items;
        std::string basis;
        bool draft;
    } cases[] = {
        {"all removed without offer", Json::array(), Json::array(), "gross", false},
        {"all removed with offer", Json::array({item}), Json::array(), "gross", true},
        {"equal to the offer", Json::array({item}), Json::array({item}), "gross", false},
        {"equal but in another basis", Json::array({item}), Json::array({item}), "net", true},
        {"one added", Json::array(), Json::array({item}), "gross", true},
    };
    for (const Case& c : cases) {
        Json project = projectWithOffer(c.offer, "gross");
        // An old draft is put in first, so the rows expecting none prove that writeCatalogDraft
        // removes it and does not merely skip writing.
        project["catalogDraft"] = Json{{"items", Json::array()}, {"priceBasis", "gross"}};
        writeCatalogDraft(project, ProjectPositions{c.items, c.basis});
        EXPECT_EQ(project.contains("catalogDraft"), c.draft) << c.name;
    }
    // An emptied quantity is kept in the draft; a broken basis is refused.
    Json project = projectWithOffer(Json::array(), "gross");
    Json emptied = item;
    emptied.erase("quantity");
    writeCatalogDraft(project, ProjectPositions{Json::array({emptied}), "gross"});
    EXPECT_FALSE(project["catalogDraft"]["items"][0].contains("quantity"));
    EXPECT_EQ(sentenceOf([&] { writeCatalogDraft(project, ProjectPositions{Json::array(), "brutto"}); }),
              "Preisbasis des Produktentwurfs ungültig.");
    // The refused call carried an empty list, so a size of 1 shows that the earlier draft was not
    // overwritten.
    EXPECT_EQ(project["catalogDraft"]["items"].size(), 1u);
}

TEST(CatalogPositions, AllInOneRules) {
    Json device = samples::inverterArticle();
    // The integratedBattery entry is what makes this inverter an all-in-one device for the search.
    device["manufacturerSpec"] = Json{{"integratedBattery", {{"nominalKwh", 10.0}}}};
    device["quantity"] = 1;
    Json battery = samples::batteryArticle();
    battery["quantity"] = 1;
    // One position with quantity 2 has to be refused just like two positions with quantity 1 each.
    Json twice = device;
    twice["quantity"] = 2;
    EXPECT_EQ(findIntegratedStorageDevice(Json::array({battery})), nullptr);
    // The array is a temporary that ends with this statement, so the id is read within the same
    // expression and the pointer is not kept.
    EXPECT_EQ(findIntegratedStorageDevice(Json::array({device}))->at("id"), "inv-10");
    const std::string single =
        "All-in-One-Systeme zunächst einzeln planen. Kaskaden und Gerätegeneration mit dem Hersteller abstimmen.";
    EXPECT_EQ(sentenceOf([&] { findIntegratedStorageDevice(Json::array({twice})); }), single);
    EXPECT_EQ(sentenceOf([&] { findIntegratedStorageDevice(Json::array({device, device})); }), single);
    // The separate battery is fine on its own, as the first check shows; it is refused only next
    // to a device that already contains one.
    EXPECT_EQ(sentenceOf([&] { findIntegratedStorageDevice(Json::array({device, battery})); }),
              "Der Speicher ist im All-in-One-System enthalten. Eine weitere Speicherposition vor der Übernahme "
              "prüfen und entfernen.");
}

}  // namespace
}  // namespace vantero
