#pragma once
#include "document/json.hpp"

namespace vantero {

// Throws a FormatError when the article breaks a rule of the catalog.
void validateCatalogArticle(const Json& article);

}  // namespace vantero
