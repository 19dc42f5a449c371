/*
 * Turns the bytes of a service's answer into UTF-8 text, and such text into checked JSON. The
 * charset parameter of the content type decides how the bytes are read, and the media type decides
 * when there is none. Refused input ends in a FormatError with the caller's own sentence.
 */
#include "geodata/answer_text.hpp"

#include <cctype>

#include "document/trim_text.hpp"
#include "document/utf8_text.hpp"

namespace vantero {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 0x7F can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// application/json and every "+json" type.
bool isJsonType(std::string_view contentType) {
    // Parameters are cut off first, so "application/geo+json; v=1" is compared as
    // "application/geo+json". Without a ";" the whole text is taken.
    const std::string type = lowerAscii(trimWhitespace(contentType.substr(0, contentType.find(';'))));
    return type == "application/json" || (type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0);
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // Two bytes cover all of Latin-1 above ASCII: "ü" is 0xFC and becomes 0xC3 0xBC.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> contentTypeCharset(std::string_view contentType) {
    std::size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        const std::size_t next = contentType.find(';', at + 1);
        // For the last parameter next is npos; the count is then far too large and substr cuts it
        // at the end of the text.
        const std::string_view param = trimWhitespace(contentType.substr(at + 1, next - at - 1));
        const std::size_t equals = param.find('=');
        if (equals != std::string_view::npos && lowerAscii(trimWhitespace(param.substr(0, equals))) == "charset") {
            std::string_view value = trimWhitespace(param.substr(equals + 1));
            // The size check keeps a lone quote from being taken for both the opening and the
            // closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return lowerAscii(value);
        }
        at = next;
    }
    return std::nullopt;
}

std::string decodeAnswerText(std::string_view body, std::string_view contentType, const char* unreadable) {
    const std::optional<std::string> charset = contentTypeCharset(contentType);
    // This way cannot fail, since every byte stands for a character in Latin-1.
    if (!charset && !isJsonType(contentType)) return latin1ToUtf8(body);
    requireCondition(!charset || *charset == "utf-8" || *charset == "utf8", unreadable);
    requireCondition(isValidUtf8(body), unreadable);
    return std::string(body);
}

Json parseAnswerJson(std::string_view text, const char* unreadable) {
    try {
        Json answer = parseJson(text);
        // Runs inside the try, so that its refusal and a syntax error reach the caller as the same
        // sentence.
        checkImportedJson(answer);
        return answer;
    } catch (const std::exception&) {
        throw FormatError(unreadable);
    }
}

}  // namespace vantero
