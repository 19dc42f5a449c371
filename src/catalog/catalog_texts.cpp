/*
 * Reads JSON strings with a fallback for other types and joins text lists.
 */
#include "catalog/catalog_texts.hpp"

namespace vantero {

std::string textOr(const Json& value, const std::string& fallback) {
    return value.is_string() ? value.get<std::string>() : fallback;
}

std::string joinTexts(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // Empty parts keep their separator; an empty list gives an empty string.
        if (k > 0) out += separator;
        out += parts[k];
    }
    return out;
}

}  // namespace vantero
