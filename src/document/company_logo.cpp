/*
 * Decides by text form alone whether a string is an embedded image. The view is shortened from the
 * front step by step, prefix, type, then marker, until just the Base64 data is left to scan; the
 * logo rule adds a length limit and lets empty text pass.
 */
#include "document/company_logo.hpp"

namespace vantero {

namespace {

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

bool isEmbeddedImageDataUrl(std::string_view text) {
    constexpr std::string_view prefix = "data:image/";
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    bool typeFound = false;
    // No type in this list begins with another one, so the first match is final and the order is
    // free.
    for (std::string_view type : {"png", "jpeg", "gif", "webp", "svg+xml"}) {
        if (text.substr(0, type.size()) == type) {
            text.remove_prefix(type.size());
            typeFound = true;
            break;
        }
    }
    constexpr std::string_view marker = ";base64,";
    if (!typeFound || text.substr(0, marker.size()) != marker) return false;
    text.remove_prefix(marker.size());
    std::size_t i = 0;
    while (i < text.size() && isBase64Char(text[i])) ++i;
    if (i == 0) return false;
    std::size_t padding = 0;
    while (i < text.size() && text[i] == '=') {
        ++i;
        ++padding;
    }
    // Padding may stand only at the very end; any character after it leaves i short of the size
    // and the text is refused.
    return padding <= 2 && i == text.size();
}

void validateLogoDataUrl(const Json& logo) {
    requireTextMaxLength(logo, "Logo/Bild", 3145728);
    const std::string& text = logo.get_ref<const std::string&>();
    requireCondition(text.empty() || isEmbeddedImageDataUrl(text), "Nur eingebettete Bilder erlaubt.");
}

}  // namespace vantero
