#pragma once
// The manufacturer catalog shipped with the program: its articles that the
// store lacks are added as drafts with open prices, its compatibility rules
// as a signed update would bring them.
#include <filesystem>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr const char* kManufacturerCatalogFile = "manufacturer_catalog.json";
inline constexpr const char* kUnsignedFirstImportReason = "Unsignierter Erstimport – Prüfung offen";

// Reads <assets>/manufacturer_catalog.json through the import guard and the
// catalog document rules.
Json loadManufacturerCatalog(const std::filesystem::path& assetsFolder);

// Adds, in one transaction, the articles the products table lacks and the
// compatibility rules the store lacks (by id); existing articles and rules
// stay untouched. Returns the number of articles added. All or nothing.
int mergeManufacturerCatalog(const ProjectStore& store, const Json& catalogDocument);

}  // namespace vantero
