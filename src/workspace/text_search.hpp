#pragma once
// Search words of the project list: lower case by the full Unicode rules,
// split at runs of white space.
#include <string>
#include <string_view>
#include <vector>

namespace vantero {

// Lower case of UTF-8 text by the Unicode case mappings (İ becomes i̇).
// Malformed bytes are kept as they are.
std::string lowerCaseUnicode(std::string_view utf8);

// White space by the Unicode property (the byte order mark included).
bool isUnicodeWhiteSpace(char32_t cp);

// The lower-cased words of a search text; blanks alone give none.
std::vector<std::string> searchWords(std::string_view text);

// The text without Unicode white space at its start and end.
std::string_view trimWhiteSpace(std::string_view utf8);

}  // namespace vantero
