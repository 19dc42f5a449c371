/*
 * Checks that a chosen module and inverter still match their catalog articles. Each is looked up
 * by id, and its parts are then compared in canonical JSON form and by product fingerprint.
 */
#include "workspace/selected_products.hpp"

#include "design/product_checks.hpp"

namespace vantero {

namespace {

// The first article with the id wins. An id that is no string, or a catalog without a products
// array, gives null, which the caller reports as changed data.
const Json* findArticle(const Json& catalog, const Json& id) {
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array() || !id.is_string()) return nullptr;
    for (const Json& article : products) {
        if (jsonAt(article, "id") == id) return &article;
    }
    return nullptr;
}

bool sameCanonical(const Json& a, const Json& b) { return canonicalJson(a) == canonicalJson(b); }

void requireUnchanged(const Json& catalog, const Json& product) {
    const char* changed = "Produktdaten wurden geändert. Vorschläge neu berechnen.";
    const Json* article = findArticle(catalog, jsonAt(product, "id"));
    requireCondition(article != nullptr, changed);
    // Compared before the release, so changed data asks for new proposals, while a changed
    // fingerprint or release alone asks for another check.
    requireCondition(sameCanonical(jsonAt(*article, "electrical"), jsonAt(product, "electrical")) &&
                         sameCanonical(jsonAt(*article, "registry"), jsonAt(product, "registry")),
                     changed);
    requireCondition(fingerprintProduct(*article) == fingerprintProduct(product) &&
                         sameCanonical(jsonAt(*article, "release"), jsonAt(product, "release")),
                     "Produktfreigabe wurde geändert. Vorschläge erneut prüfen.");
}

}  // namespace

void requireUnchangedProducts(const Json& catalog, const Json& module, const Json& inverter) {
    requireUnchanged(catalog, module);
    requireUnchanged(catalog, inverter);
}

}  // namespace vantero
