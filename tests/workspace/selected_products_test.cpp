/*
 * Checks that products chosen earlier still match the catalog before they are used. Each case
 * alters a copy of the catalog's module and compares the sentence of the refusal; an empty
 * sentence means the check passed. Differences in technical data and in release data lead to
 * different sentences, and price and notes are not compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/catalog_samples.hpp"
#include "../support/format_failure.hpp"
#include "workspace/selected_products.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

TEST(SelectedProducts, ProductsMustStillBeTheCatalogs) {
    const Json module = samples::moduleArticle();
    const Json inverter = samples::inverterArticle();
    const std::string changed = "Produktdaten wurden geändert. Vorschläge neu berechnen.";
    const std::string released = "Produktfreigabe wurde geändert. Vorschläge erneut prüfen.";
    struct Case {
        const char* name;
        std::function<void(Json& catalogModule)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"unchanged", [](Json&) {}, ""},
        {"price and notes are outside", [](Json& m) { m["price"] = 99; m["notes"] = "neu"; }, ""},
        {"data sheet value", [](Json& m) { m["electrical"]["voc"] = 48.5; }, changed},
        {"certificate record", [](Json& m) { m["registry"] = samples::registryRecord("SW-400"); }, changed},
        {"gone from the catalog", [](Json& m) { m["id"] = "mod-401"; }, changed},
        {"name in the fingerprint", [](Json& m) { m["name"] = "Sonnwerk 400 B"; }, released},
        {"release", [](Json& m) { m["release"] = Json{{"status", "released"}}; }, released},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, so that changes do not pile up.
        Json catalogModule = module;
        c.change(catalogModule);
        const Json catalog = Json{{"products", Json::array({catalogModule, inverter})}};
        EXPECT_EQ(sentenceOf([&] { requireUnchangedProducts(catalog, module, inverter); }), c.expected) << c.name;
    }
    // The inverter is checked after the module.
    Json otherInverter = inverter;
    // The module in this catalog is unchanged, so the refusal can only come from the inverter.
    otherInverter["electrical"]["acKw"] = 8.0;
    const Json catalog = Json{{"products", Json::array({module, otherInverter})}};
    EXPECT_EQ(sentenceOf([&] { requireUnchangedProducts(catalog, module, inverter); }), changed);
    // A catalog without a product list counts as changed data too, not as a different kind of
    // error.
    EXPECT_EQ(sentenceOf([&] { requireUnchangedProducts(Json::object(), module, inverter); }), changed);
}

}  // namespace
}  // namespace vantero
