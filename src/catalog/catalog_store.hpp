#pragma once
// The write of one catalog article into the products table, shared by every
// catalog writer.
#include <string>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr const char* kCatalogFullMessage =
    "Höchstens 5.000 Katalogartikel. Vorhandene Artikel können weiter bearbeitet werden.";

// Validates the article and inserts or updates its row by id. The store's
// capacity trigger becomes the German sentence above.
void upsertCatalogArticle(const ProjectStore& store, const Json& article);

// Removes the article's row; an unknown id changes nothing.
void deleteCatalogArticle(const ProjectStore& store, const std::string& id);

}  // namespace vantero
