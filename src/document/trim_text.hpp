#pragma once
// Trimming as users see it: every Unicode white space at both ends counts,
// not only ASCII blanks, so a name of no-break spaces is still blank.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

std::string_view trimWhitespace(std::string_view text);
bool isBlankText(std::string_view text);
// The text of a value for emptiness tests: a text as is, null as "", any
// other value as its JSON text.
std::string valueText(const Json& value);

}  // namespace vantero
