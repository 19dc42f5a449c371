#pragma once
// Applying the product choice of "Produkte & Preise" (the catalog draft) to
// a project copy: the investment sums, the offer positions and the storage
// values the articles vouch for.
#include <string>

#include "document/json.hpp"

namespace vantero {

// A new project with the draft applied and catalogDraft removed; a broken
// rule throws its FormatError and leaves project untouched.
Json applyCatalogDraftToProject(const Json& project, const Json& items, const std::string& priceBasis);

}  // namespace vantero
