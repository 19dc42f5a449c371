#pragma once
// The catalog document in memory, built from the products table and the
// catalog settings of the store.
#include <string>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

// {kind "solkit.catalog", schemaVersion 3, currency "EUR", priceBasis
// "gross", company, products []}.
Json emptyCatalog(const std::string& companyName = "");

// The stored catalog, checked by the catalog document rules.
Json loadCatalogSnapshot(const ProjectStore& store, const std::string& companyName);

}  // namespace vantero
