/*
 * Walks the bytes one code point at a time and stops at the first malformed sequence; empty input
 * is valid.
 */
#include "document/utf8_text.hpp"

#include "document/utf8.hpp"

namespace vantero {

bool isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(bytes, pos, cp);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

}  // namespace vantero
