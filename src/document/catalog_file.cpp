/*
 * Checks a whole catalog document before it is taken over: first the header, then the articles,
 * then the optional compatibility rules. Control is plain top-down flow in which a failed
 * condition ends the check, so nothing is returned from a document that broke a rule. The rules
 * for a single record live in the called validators; this code adds the size limits and the
 * uniqueness of ids within each list.
 */
#include "document/catalog_file.hpp"

#include <string>
#include <unordered_set>

#include "catalog/catalog_article.hpp"
#include "design/battery_compatibility.hpp"

namespace vantero {
namespace {

// Ids compare by their JSON text, so "7" and 7 stay different ids.
std::string idKey(const Json& record) { return writeJson(jsonAt(record, "id")); }

}  // namespace

Json validateCatalogFile(const Json& document) {
    checkImportedJson(document);
    const Json& version = jsonAt(document, "schemaVersion");
    requireCondition(document.is_object() && textIs(jsonAt(document, "kind"), "solkit.catalog") &&
                         (numberIs(version, 1) || numberIs(version, 2) || numberIs(version, 3)) &&
                         textIs(jsonAt(document, "currency"), "EUR"),
                     "Katalogformat ungültig.");
    const Json& priceBasis = jsonAt(document, "priceBasis");
    requireCondition(textIs(priceBasis, "net") || textIs(priceBasis, "gross"), "Preisbasis ungültig.");
    requireTextMaxLength(jsonAt(document, "company"), "Firma", 500);

    const Json& products = jsonAt(document, "products");
    requireCondition(products.is_array() && products.size() <= 5000, "Zu viele Artikel.");
    std::unordered_set<std::string> articleIds;
    // The size limit is tested before the loop, so an oversized list costs no per-article work.
    // Article ids and rule ids are kept in separate sets, so an article and a rule may share an
    // id.
    for (const Json& article : products) {
        validateCatalogArticle(article);
        requireCondition(articleIds.insert(idKey(article)).second, "Doppelte Artikel-ID.");
    }

    if (isPresent(document, "compatibilityRules")) {
        const Json& rules = jsonAt(document, "compatibilityRules");
        requireCondition(rules.is_array() && rules.size() <= 10000, "Kompatibilitätsbestand ungültig.");
        std::unordered_set<std::string> ruleIds;
        for (const Json& rule : rules) {
            requireCondition(rule.is_object(), "Kompatibilitätsregel ungültig.");
            validateCompatibilityRule(rule);
            requireCondition(ruleIds.insert(idKey(rule)).second, "Doppelte Regelkennung.");
        }
    }
    return deepCopyJson(document);
}

}  // namespace vantero
