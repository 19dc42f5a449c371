#pragma once
// UTF-8 encoding and strict decoding of single code points.
#include <string>
#include <string_view>

namespace vantero {

void appendUtf8(std::string& out, char32_t cp);
// Decodes one code point at text[pos]; returns its byte length, 0 when the
// bytes there are no well-formed UTF-8 (overlong forms and surrogates
// included).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& cp);

}  // namespace vantero
