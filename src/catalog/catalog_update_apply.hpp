#pragma once
// Taking a verified signed catalog update into the products table and the
// catalog settings, and the rows that show beforehand what it changes.
#include "catalog/catalog_update.hpp"
#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

// In one immediate transaction, or nothing: the articles with the
// installer's price, open-price flag and notes kept, the revocations, the
// merged rules and the release settings.
void applySignedCatalogUpdate(const ProjectStore& store, const VerifiedCatalogUpdate& update,
                              bool allowSameRelease = false);

// Rows {name, action, detail}; refuses a stale update.
Json buildCatalogUpdatePreview(const ProjectStore& store, const VerifiedCatalogUpdate& update,
                               const std::string& companyName = "");

}  // namespace vantero
