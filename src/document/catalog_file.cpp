#include "document/catalog_file.hpp"

#include <set>

#include "catalog/catalog_article.hpp"
#include "design/compatibility_rule.hpp"

namespace vantero {

namespace {

bool isCatalogVersion(const Json& v) { return numberIs(v, 1) || numberIs(v, 2) || numberIs(v, 3); }

}  // namespace

Json validateCatalogFile(const Json& document) {
    checkImportedJson(document);
    requireCondition(document.is_object() && textIs(jsonAt(document, "kind"), "solkit.catalog") &&
                         isCatalogVersion(jsonAt(document, "schemaVersion")) &&
                         textIs(jsonAt(document, "currency"), "EUR"),
                     "Katalogformat ungültig.");
    const Json& basis = jsonAt(document, "priceBasis");
    requireCondition(textIs(basis, "net") || textIs(basis, "gross"), "Preisbasis ungültig.");
    requireTextMaxLength(jsonAt(document, "company"), "Firma", 500);

    const Json& products = jsonAt(document, "products");
    requireCondition(products.is_array() && products.size() <= kCatalogFileMaxProducts, "Zu viele Artikel.");
    std::set<std::string> articleIds;
    for (const Json& article : products) {
        validateCatalogArticle(article);
        requireCondition(articleIds.insert(canonicalJson(jsonAt(article, "id"))).second, "Doppelte Artikel-ID.");
    }

    if (document.contains("compatibilityRules")) {
        const Json& rules = document.at("compatibilityRules");
        requireCondition(rules.is_array() && rules.size() <= kCatalogFileMaxRules, "Kompatibilitätsbestand ungültig.");
        std::set<std::string> ruleIds;
        for (const Json& rule : rules) {
            requireCondition(rule.is_object(), "Kompatibilitätsregel ungültig.");
            validateCompatibilityRule(rule);
            requireCondition(ruleIds.insert(canonicalJson(jsonAt(rule, "id"))).second, "Doppelte Regelkennung.");
        }
    }
    return deepCopyJson(document);
}

}  // namespace vantero
