#include "document/catalog_file.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

Json catalog() {
    return {{"kind", "solkit.catalog"}, {"schemaVersion", 3}, {"currency", "EUR"},
            {"priceBasis", "net"},      {"company", "Firma"}, {"products", Json::array()}};
}

std::string message(const Json& document) {
    try {
        validateCatalogFile(document);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

TEST(CatalogFile, RulesWithoutArticlesOrRules) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"valid", [](Json&) {}, "(kein Fehler)"},
        {"version 1.0", [](Json& c) { c["schemaVersion"] = 1.0; }, "(kein Fehler)"},
        {"empty rules", [](Json& c) { c["compatibilityRules"] = Json::array(); }, "(kein Fehler)"},
        {"kind", [](Json& c) { c["kind"] = "solkit.project"; }, "Katalogformat ungültig."},
        {"version 4", [](Json& c) { c["schemaVersion"] = 4; }, "Katalogformat ungültig."},
        {"currency", [](Json& c) { c["currency"] = "CHF"; }, "Katalogformat ungültig."},
        {"price basis", [](Json& c) { c.erase("priceBasis"); }, "Preisbasis ungültig."},
        {"company", [](Json& c) { c["company"] = 3; }, "Firma: Text mit höchstens 500 Zeichen erforderlich."},
        {"products", [](Json& c) { c["products"] = Json::object(); }, "Zu viele Artikel."},
        {"too many products", [](Json& c) { c["products"] = Json(std::vector<int>(5001, 0)); }, "Zu viele Artikel."},
        {"rules", [](Json& c) { c["compatibilityRules"] = "[]"; }, "Kompatibilitätsbestand ungültig."},
        {"rule entry", [](Json& c) { c["compatibilityRules"] = Json::array({1}); }, "Kompatibilitätsregel ungültig."},
        {"deep", [](Json& c) {
             Json deep = Json::array();
             for (int i = 0; i < 17; ++i) deep = Json::array({deep});
             c["x"] = deep;
         },
         "Datei zu tief verschachtelt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc = catalog();
        c.change(doc);
        EXPECT_EQ(message(doc), c.message);
    }
    EXPECT_EQ(message(Json::array()), "Katalogformat ungültig.");
}

TEST(CatalogFile, ReturnsAnIndependentCopy) {
    const Json doc = catalog();
    Json copy = validateCatalogFile(doc);
    EXPECT_EQ(copy, doc);
    copy["company"] = "Andere";
    EXPECT_EQ(doc["company"], "Firma");
}

}  // namespace
}  // namespace vantero
