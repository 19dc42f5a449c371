#pragma once
// The installer's company profile: eight texts written as `installer` into
// every project and document.
#include "document/json.hpp"

namespace vantero {

inline constexpr int kCompanyProfileTextLimit = 300;

// The eight keys with empty texts.
Json emptyCompanyProfile();

// The normalised profile (exactly the eight keys, texts trimmed, logo
// unchanged) or a FormatError with the German sentence.
Json validateCompanyProfile(const Json& value);

}  // namespace vantero
