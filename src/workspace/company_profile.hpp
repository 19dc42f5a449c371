#pragma once
// The installer's company profile: eight texts written as `installer` into
// every project and document.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr int kCompanyProfileTextLimit = 300;

// The eight keys with empty texts.
Json emptyCompanyProfile();

// The normalised profile (exactly the eight keys, texts trimmed, logo
// unchanged) or a FormatError with the German sentence.
Json validateCompanyProfile(const Json& value);

// The eight keys in the order the validator checks them.
const std::vector<std::string>& companyProfileKeys();

// The sentence validateCompanyProfile gives for each entry of value on its
// own, as (key, sentence) in key order; empty when every entry passes. An
// editor shows them at the fields; the whole profile still goes through
// validateCompanyProfile before it is stored.
std::vector<std::pair<std::string, std::string>> companyProfileFieldErrors(const Json& value);

}  // namespace vantero
