/*
 * Answers two yes-or-no questions about text. isBlankText decodes UTF-8 one character at a time
 * and stops at the first that isWhiteSpace does not know; isLowerHexStamp checks type, length and
 * digits in turn.
 */
#include "document/text_rules.hpp"

#include <cstdint>

namespace vantero {

namespace {

bool isWhiteSpace(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

}  // namespace

bool isBlankText(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t c = b;
        std::size_t len = 1;
        if (b >= 0xF0) {
            len = 4;
            c = b & 0x07;
        } else if (b >= 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if (b >= 0xC0) {
            len = 2;
            c = b & 0x1F;
        }
        if (i + len > s.size()) return false;  // cut sequence: some character
        // Each following byte adds six bits. E2 80 89 starts with 2, becomes 0x80 and then 0x2009,
        // a thin space. The length test above keeps this loop inside the text.
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (!isWhiteSpace(c)) return false;
        i += len;
    }
    // Empty text gets here without entering the loop and counts as blank.
    return true;
}

bool isLowerHexStamp(const Json& value) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() != 64) return false;
    for (const char ch : text) {
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    }
    return true;
}

}  // namespace vantero
