/*
 * Builds the catalog document from the store: emptyCatalog supplies the fixed fields and defaults,
 * settings and product rows fill in the rest, and validateCatalogFile has the last word on the
 * result. Stored JSON texts pass through decodeStored, so an unreadable product makes the whole
 * load fail instead of being skipped.
 */
#include "workspace/catalog_snapshot.hpp"

#include "document/catalog_file.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {

namespace {

Json decodeStored(const std::string& text) {
    Json value = parseJson(text);
    checkImportedJson(value);
    return value;
}

}  // namespace

Json emptyCatalog(const std::string& companyName) {
    Json catalog = Json::object();
    catalog["kind"] = "solkit.catalog";
    catalog["schemaVersion"] = 3;
    catalog["currency"] = "EUR";
    catalog["priceBasis"] = "gross";
    catalog["company"] = companyName;
    catalog["products"] = Json::array();
    return catalog;
}

Json loadCatalogSnapshot(const ProjectStore& store, const std::string& companyName) {
    Json catalog = emptyCatalog(companyName);
    if (const auto basis = readSetting(store, "priceBasis")) catalog["priceBasis"] = *basis;
    const auto rules = readSetting(store, "compatibilityRules");
    catalog["compatibilityRules"] = rules ? decodeStored(*rules) : Json::array();

    Json products = Json::array();
    // NOCASE folds ASCII letters only, so a name beginning with "Ä" sorts after those beginning
    // with "Z".
    Statement st(store.connection(), "SELECT content FROM products ORDER BY name COLLATE NOCASE");
    while (st.step()) products.push_back(decodeStored(st.text(0)));
    catalog["products"] = std::move(products);
    return validateCatalogFile(catalog);
}

}  // namespace vantero
