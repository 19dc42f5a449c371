/*
 * Both checks test for text before get_ref, which needs one; null or a number is therefore blank
 * and is no hexadecimal text.
 */
#include "document/blank_text.hpp"

#include "document/trim_text.hpp"

namespace vantero {

bool isBlankValue(const Json& value) {
    return !value.is_string() || isBlankText(value.get_ref<const std::string&>());
}

bool isLowerHex64(const Json& value) {
    if (!value.is_string()) return false;
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() != 64) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace vantero
