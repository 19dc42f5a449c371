#pragma once
// The entries of a drop-down over the catalog articles of one category:
// valued by the article id, shown by its name.
#include "shell/labelled_combo.hpp"
#include "document/json.hpp"

namespace vantero {

// Where a drop-down sits in a narrow row, its article names are cut here.
constexpr int kMaxChoiceNameLength = 60;

// A name longer than maxNameLength (when above 0) is cut with "…".
LabelledCombo::Entries catalogChoiceEntries(const Json& catalog, const char* category, int maxNameLength = 0);
// The article of that category with the id, or null.
const Json* findCatalogArticleOf(const Json& catalog, const char* category, const std::string& id);

}  // namespace vantero
