#pragma once
// The entries of a drop-down over the catalog articles of one category:
// valued by the article id, shown by its name, long names cut with "…".
#include "shell/labelled_combo.hpp"
#include "document/json.hpp"

namespace vantero {

LabelledCombo::Entries catalogChoiceEntries(const Json& catalog, const char* category);
// The article of that category with the id, or null.
const Json* findCatalogArticleOf(const Json& catalog, const char* category, const std::string& id);

}  // namespace vantero
