/*
 * Builds request addresses from raw names and values: withQueryReplaced() cuts the old query off
 * and encodes each new part with percentEncodeComponent(). Callers pass unencoded text, since a
 * "%" is itself encoded and "%20" would become "%2520".
 */
#include "workspace/url_query.hpp"

namespace vantero {

std::string percentEncodeComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and index before kHex;
        // unsigned, it gives 12 and 3, so "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' ||
                           c == ')';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string withQueryReplaced(std::string_view url, const std::vector<std::pair<std::string, std::string>>& query) {
    // With neither sign present, cut is npos and the whole address is kept.
    const std::size_t cut = url.find_first_of("?#");
    std::string out(url.substr(0, cut));
    char separator = '?';
    for (const auto& [name, value] : query) {
        out += separator;
        out += percentEncodeComponent(name);
        out += '=';
        out += percentEncodeComponent(value);
        separator = '&';
    }
    return out;
}

}  // namespace vantero
