#pragma once
#include "document/json.hpp"

namespace vantero {

// A value that is no text counts as blank (isBlankText of trim_text.hpp
// otherwise).
bool isBlankValue(const Json& value);
// True when value is a text of 64 lower-case hexadecimal digits.
bool isLowerHex64(const Json& value);

}  // namespace vantero
