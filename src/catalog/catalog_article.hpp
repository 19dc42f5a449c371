#pragma once
#include "document/json.hpp"

namespace vantero {

// One catalog article: identity texts, category, price fields, release,
// storage data, data-sheet values and the certificate-register record.
// Throws a FormatError with one German sentence at the first broken rule;
// keys it does not name are allowed.
void validateCatalogArticle(const Json& article);

// The ZEREZ certificate-register record of an inverter.
void validateRegistryRecord(const Json& registry);

}  // namespace vantero
