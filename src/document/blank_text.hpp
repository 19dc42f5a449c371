#pragma once
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// True when text is empty after trimming white space (ASCII and the Unicode
// spaces, no-break spaces and the byte order mark included).
bool isBlankText(std::string_view text);
// A value that is no text counts as blank.
bool isBlankValue(const Json& value);
// True when value is a text of 64 lower-case hexadecimal digits.
bool isLowerHex64(const Json& value);

}  // namespace vantero
