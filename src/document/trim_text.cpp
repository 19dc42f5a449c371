/*
 * Trims Unicode white space from UTF-8 text by comparing bytes, without decoding. trimWhitespace
 * moves inward from both ends, with spaceAt for the front and spaceBefore for the back, and
 * isBlankText asks whether anything is left.
 */
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// Length in bytes of a white-space code point starting at text[i], 0 if none.
std::size_t spaceAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return 1;
    // The bytes left decide which sequences can be compared, so a character cut off at the end is
    // never read past the text.
    const std::size_t rest = text.size() - i;
    if (c == 0xC2 && rest >= 2) {
        const auto d = static_cast<unsigned char>(text[i + 1]);
        return (d == 0x85 || d == 0xA0) ? 2 : 0;
    }
    if (rest < 3) return 0;
    const auto d = static_cast<unsigned char>(text[i + 1]);
    const auto e = static_cast<unsigned char>(text[i + 2]);
    if (c == 0xE1 && d == 0x9A && e == 0x80) return 3;  // U+1680
    if (c == 0xE2 && d == 0x80 && ((e >= 0x80 && e <= 0x8A) || e == 0xA8 || e == 0xA9 || e == 0xAF))
        return 3;  // U+2000..200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && d == 0x81 && e == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && d == 0x80 && e == 0x80) return 3;  // U+3000
    if (c == 0xEF && d == 0xBB && e == 0xBF) return 3;  // U+FEFF
    return 0;
}

// Length of a white-space code point that ends at text[end - 1], 0 if none.
std::size_t spaceBefore(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    // The space must end exactly at end. For C2 A0 the loop steps back from A0 to C2, and spaceAt
    // reports 2, the distance covered.
    return spaceAt(text, start) == end - start ? end - start : 0;
}

}  // namespace

std::string_view trimWhitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = spaceAt(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    // If the text is all white space, begin has already reached the end and this loop does not
    // run. It also keeps end above 0, which spaceBefore needs.
    while (end > begin) {
        const std::size_t n = spaceBefore(text, end);
        if (n == 0) break;
        end -= n;
    }
    // The result points into the caller's text and is valid only as long as that is.
    return text.substr(begin, end - begin);
}

bool isBlankText(std::string_view text) { return trimWhitespace(text).empty(); }

std::string valueText(const Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_null()) return std::string();
    // Numbers and containers are therefore not empty: 0 gives "0".
    return writeJson(value);
}

}  // namespace vantero
