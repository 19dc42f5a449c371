#pragma once
// Labelled numbers found in a pasted data sheet or grid connection text,
// kept as unconfirmed suggestions until the planner confirms them.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

class AnalysisWorkspaceHost;

// The suggestion rows {field, label, value, quote, source, confirmed,
// ambiguous} of the five value patterns, in pattern order and, within a
// pattern, in text order. Throws a FormatError for a text above 200,000
// characters, a blank reference or more than 100 rows.
Json extractDatasheetValues(std::string_view text, std::string_view reference);

// A copy of the suggestion record with the row at index confirmed or not;
// an index outside the rows changes nothing.
Json suggestionRecordWithConfirmed(const Json& record, std::size_t index, bool confirmed);

// Stores the confirmed Pmax temperature coefficient (unconfirmed, at
// system.pvResponse) and permitted feed-in (at electricalDesign); other
// fields stay suggestions. The count of stored values; a failure throws and
// keeps what earlier rows stored.
int applyConfirmedDatasheetValues(AnalysisWorkspaceHost& host, const Json& record);
// The snack bar text after an adoption of count values.
std::string adoptedDatasheetValuesText(int count);

}  // namespace vantero
