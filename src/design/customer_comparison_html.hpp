#pragma once
// The one-page customer comparison "Vantero-Kundenvergleich.html": the
// three suggestions of a combination comparison side by side, then the
// scope and the caveats. Self-contained, no scripts, no outside sources.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kCustomerComparisonFileName = "Vantero-Kundenvergleich.html";

// The UTF-8 bytes (no byte order mark, no line breaks of its own) over the
// project's meta.title and meta.projectNo and the joint search result's
// rows, suggestions, assumptionDifferences and scope. date is the local
// date of building, "YYYY-MM-DD".
std::string buildCustomerComparisonHtml(const Json& project, const Json& result, const std::string& date);

// Every inserted text: & < > " ' and / as entities.
std::string escapeHtmlText(std::string_view text);

// Fixed decimals with a comma and "." grouping from 1.000 on, halves away
// from zero, "-" as minus; "–" for anything that is not a finite number.
std::string formatHtmlNumber(const Json& value, int decimals);

}  // namespace vantero
