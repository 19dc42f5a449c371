#pragma once
// The catalog exchange document "solkit.catalog": written by the catalog
// export, read by the import, the store's catalog snapshot and the check
// of a backup before restore.
#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kCatalogFileMaxProducts = 5000;
inline constexpr std::size_t kCatalogFileMaxRules = 10000;

// Checks the document and returns a deep copy of it; the first broken rule
// throws a FormatError.
Json validateCatalogFile(const Json& document);

}  // namespace vantero
