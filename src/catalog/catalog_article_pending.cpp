/*
 * A placeholder body for validateCatalogArticle; linking it together with catalog_article.cpp
 * would define the function twice.
 */
#include "catalog/catalog_article.hpp"

#include "document/pending.hpp"

namespace vantero {

void validateCatalogArticle(const Json&) { VANTERO_PENDING("validateCatalogArticle"); }

}  // namespace vantero
