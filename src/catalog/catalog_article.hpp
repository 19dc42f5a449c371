#pragma once
#include "document/json.hpp"

namespace vantero {

// Throws a FormatError with a German sentence when a catalog article breaks
// a rule of the catalog (identity texts, category, prices, release,
// certificate and data-sheet data).
void validateCatalogArticle(const Json& article);

}  // namespace vantero
