/*
 * Checks the extra material rows one after another and throws at the first broken rule, with the
 * set of ids seen so far carried from row to row to catch duplicates.
 */
#include "document/material_extras.hpp"

#include <string>
#include <unordered_set>

#include "document/trim_text.hpp"

namespace vantero {

void validateMaterialExtras(const Json& rows) {
    requireCondition(rows.is_array() && rows.size() <= 300,
                     "Höchstens 300 zusätzliche Materialpositionen.");
    std::unordered_set<std::string> ids;
    for (const Json& row : rows) {
        requireCondition(row.is_object(), "Materialposition ungültig.");
        // The get_ref calls further down take id, name and unit as strings without testing them,
        // so these text checks have to run first.
        for (const char* key : {"id", "name", "sku", "unit", "notes"}) {
            // The string_view makes this a comparison of characters; two const char pointers would
            // be compared by address.
            const std::size_t limit = std::string_view(key) == "notes" ? 1500 : 180;
            requireTextMaxLength(jsonAt(row, key), std::string("Material ") + key, limit);
        }
        const Json& manufacturer = jsonAt(row, "manufacturer");
        // A null manufacturer is checked as an empty text, which makes it optional in a way the
        // five texts above are not.
        requireTextMaxLength(manufacturer.is_null() ? Json("") : manufacturer, "Material Hersteller", 180);
        const std::string& id = jsonAt(row, "id").get_ref<const std::string&>();
        // "auto-" belongs to the positions the bill of materials derives itself.
        const bool identified = !id.empty() && id.rfind("auto-", 0) != 0 && ids.insert(id).second;
        // The insert comes last in its chain, so an empty or reserved id never enters the set.
        // When two rows carry "m1", the first insert succeeds and the second returns false.
        requireCondition(identified && !isBlankText(jsonAt(row, "name").get_ref<const std::string&>()) &&
                             !isBlankText(jsonAt(row, "unit").get_ref<const std::string&>()),
                         "Materialname, Einheit und eindeutige Kennung erforderlich.");
        const Json& kind = jsonAt(row, "kind");
        requireCondition(textIs(kind, "mounting") || textIs(kind, "cable") || textIs(kind, "accessory") ||
                             textIs(kind, "other"),
                         "Materialkategorie ungültig.");
        requireNumberInRange(jsonAt(row, "quantity"), "Materialmenge", Json(0.001), Json(1000000.0));
    }
}

}  // namespace vantero
