#pragma once
// The suggested file name of every exported document.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kExportFileNameMaxLength = 180;

// The text form of a value (texts as they are, numbers and booleans as JSON
// text), trimmed, runs of characters other than letters, digits, äöüÄÖÜß,
// ".", "_" and "-" replaced by one "-", leading and trailing "-" and "."
// removed. May be empty.
std::string sanitizeFileNamePart(const Json& value);

// stem-projectNo-variantName-date.extension with the empty parts left out,
// cut to 180 characters before the extension.
std::string exportFileName(const Json& project, const std::string& stem, const std::string& extension);

}  // namespace vantero
