/*
 * Checks the adopted offer positions as catalog articles that also need a settled price and a
 * quantity.
 */
#include "document/offer_items.hpp"

#include "catalog/catalog_article.hpp"

namespace vantero {

void validateOfferItems(const Json& items) {
    requireCondition(items.is_array() && items.size() <= 100, "Höchstens 100 Positionen.");
    for (const Json& item : items) {
        // Has to stay first: the message below is put together for every item, even one that
        // passes, and reads the name as a string.
        validateCatalogArticle(item);
        // The article check guarantees name is a text.
        requireCondition(!(jsonAt(item, "pricePending") == Json(true)),
                         jsonAt(item, "name").get_ref<const std::string&>() +
                             ": Preis vor der Angebotsübernahme eintragen.");
        requireNumberInRange(jsonAt(item, "quantity"), "Menge", Json(0.001), Json(100000.0));
    }
}

}  // namespace vantero
