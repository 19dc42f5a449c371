#pragma once
// The text of an outside service's answer, decoded by the charset its
// content type names. Only UTF-8 is spoken here; an answer without a
// charset is UTF-8 when it is JSON and Latin-1 otherwise, as HTTP has it.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// The charset parameter of a content type, lower case and unquoted, or
// nothing when it names none.
std::optional<std::string> contentTypeCharset(std::string_view contentType);

// The body as UTF-8 text; throws FormatError(unreadable) for another
// charset or bytes that are not what the charset says.
std::string decodeAnswerText(std::string_view body, std::string_view contentType, const char* unreadable);

// The text as checked JSON; throws FormatError(unreadable) when it is none.
Json parseAnswerJson(std::string_view text, const char* unreadable);

}  // namespace vantero
