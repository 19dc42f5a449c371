#pragma once
// The save step of the site visit sheet and the write of its record back
// into the hand-over section.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The text an input of the sheet starts with: "" for a missing value, the
// value's text form for one that is no text.
std::string siteVisitInputText(const Json& value);

// The working copy with every input's trimmed text under its key, checked
// as the site of a default hand-over section; throws the first broken rule.
Json completeSiteVisit(const Json& working, const std::vector<std::pair<std::string, std::string>>& texts);

// The project's hand-over section read now with only `site` replaced, so
// that attachments added while the sheet was open are kept.
Json handoffWithSite(const Json& project, const Json& site);

}  // namespace vantero
