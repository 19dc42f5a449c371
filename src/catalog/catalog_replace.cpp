/*
 * Turns a catalog document into its unsigned form and writes a catalog over the stored one. The
 * two functions do not call each other: replaceCatalog stores releases and rules as given, so a
 * caller that wants drafts passes in the result of asUnsignedReplacement.
 */
#include "catalog/catalog_replace.hpp"

#include "catalog/catalog_store.hpp"
#include "document/catalog_file.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {

Json asUnsignedReplacement(const Json& catalogDocument) {
    Json document = deepCopyJson(catalogDocument);
    if (document.is_object() && jsonAt(document, "products").is_array()) {
        for (Json& article : document["products"]) {
            // Articles without a release are left as they are, including their reviewed mark.
            if (!isPresent(article, "release")) continue;
            article["release"]["status"] = "draft";
            article["release"]["reason"] = kUnsignedImportReason;
            if (isPresent(article, "electrical")) article["electrical"]["reviewed"] = false;
        }
    }
    document["compatibilityRules"] = Json::array();
    return document;
}

void replaceCatalog(const ProjectStore& store, const Json& catalogDocument) {
    // Validation comes before the transaction, so a refused document never touches the table.
    const Json document = validateCatalogFile(catalogDocument);
    sqlite3* db = store.connection();
    WriteTransaction transaction(db);
    // Emptying the table first removes the articles that the new document does not hold.
    execSql(db, "DELETE FROM products");
    for (const Json& article : document["products"]) upsertCatalogArticle(store, article);
    writeSetting(store, "priceBasis", document["priceBasis"].get_ref<const std::string&>());
    const Json& rules = jsonAt(document, "compatibilityRules");
    writeSetting(store, "compatibilityRules", writeJson(rules.is_array() ? rules : Json::array()));
    transaction.commit();
}

}  // namespace vantero
