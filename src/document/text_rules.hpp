#pragma once
// Small text predicates shared by the section validators.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// True when the text is empty after trimming Unicode white space (also
// no-break spaces and the byte order mark).
bool isBlankText(std::string_view utf8);
// True when value is a text of exactly 64 lower-case hexadecimal digits.
bool isLowerHexStamp(const Json& value);

}  // namespace vantero
