/*
 * Checks a product draft from the outside in: first the object and its price basis, then the size
 * of the item list, then each item as a catalog article with its quantity.
 */
#include "engine/energy/product_draft.hpp"

#include <cmath>

#include "catalog/catalog_article.hpp"

namespace vantero {

void validateProductDraftPricing(const Json& draft) {
    const Json& basis = jsonAt(draft, "priceBasis");
    requireCondition(draft.is_object() && (textIs(basis, "gross") || textIs(basis, "net")),
                     "Preisbasis des Produktentwurfs ungültig.");
    const Json& items = jsonAt(draft, "items");
    // An empty list passes, and so do exactly 100 items; 101 do not.
    requireCondition(items.is_array() && items.size() <= 100, "Höchstens 100 Positionen.");
    for (const auto& item : items) {
        validateCatalogArticle(item);
        const Json& quantity = jsonAt(item, "quantity");
        // Quantity is optional: null passes, while text, NaN or infinity does not.
        requireCondition(quantity.is_null() || (quantity.is_number() && std::isfinite(readNumber(quantity))),
                         "Menge im Produktentwurf ungültig.");
    }
}

}  // namespace vantero
