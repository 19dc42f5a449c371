/*
 * Requires an object whose groupId and name are both texts within the length limit and not blank.
 */
#include "document/variant_info.hpp"

#include "document/trim_text.hpp"

namespace vantero {

void validateVariantInfo(const Json& variant) {
    requireCondition(variant.is_object(), "Variantenangaben ungültig.");
    for (const char* key : {"groupId", "name"}) {
        const Json& value = jsonAt(variant, key);
        requireTextMaxLength(value, std::string("variant.") + key, 120);
        // get_ref needs a string, so this relies on the check above.
        requireCondition(!isBlankText(value.get_ref<const std::string&>()),
                         "Variantenname und Gruppe erforderlich.");
    }
}

}  // namespace vantero
