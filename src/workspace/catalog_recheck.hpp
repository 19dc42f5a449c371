#pragma once
// Ties the project's adopted electrical design to the catalog in memory:
// products whose data or release changed invalidate the design.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kProductDataChanged = "Produktdaten wurden geändert. Vorschläge neu berechnen.";
inline constexpr const char* kProductReleaseChanged = "Produktfreigabe wurde geändert. Vorschläge erneut prüfen.";

// Fails unless module and inverter are unchanged in the catalog: same
// electrical and register data, same product fingerprint, same release.
void requireUnchangedProducts(const Json& catalog, const Json& module, const Json& inverter);

// The project with its electrical selection re-applied against the
// catalog, or with `electrical` null when that fails. A project without
// `electrical` comes back unchanged.
Json applyCatalogToProject(Json project, const Json& catalog);

}  // namespace vantero
