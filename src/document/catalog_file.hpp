#pragma once
// The catalog exchange document ("solkit.catalog"): written by the catalog
// export, read by the import, the store's snapshot and the backup check.
#include "document/json.hpp"

namespace vantero {

// Throws a FormatError at the first broken rule; returns an independent copy.
Json validateCatalogFile(const Json& document);

}  // namespace vantero
