#pragma once
// Character classes and the number reader shared by the CityGML scanners:
// XML white space, the ASCII word characters of a regular expression's \w
// and whole-word decimal numbers.
#include <optional>
#include <string_view>

namespace vantero {

inline bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

inline bool isAsciiWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The whole word as a decimal number (an optional leading "+"), or nothing.
std::optional<double> readDecimalWord(std::string_view word);

}  // namespace vantero
