#pragma once
// The quote round trip's requests to Quotara's service: the quotes prepared
// for a project, one quote return, and the report return with its receipt.
// They block like every JsonApiClient call: run them through a JsonClientCall.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

class JsonApiClient;

inline constexpr const char* kNoQuotesReady =
    "Für dieses Projekt liegen keine bestätigten Angebotskosten bereit. In Quotara am Angebot „Wirtschaftlichkeit "
    "aktualisieren“ öffnen und die Kosten bereitstellen.";
inline constexpr const char* kQuoteLinkOtherProject = "Der Angebotslink gehört zu einem anderen Projekt.";
inline constexpr const char* kReportNotConfirmed =
    "Quotara hat die Berichtsübernahme nicht bestätigt. Die vorbereitete Datei kann erneut gesendet werden.";

// POST "/api/planning-imports/quote-list" {projectId}: the answer's
// `quotes`; kNoQuotesReady when that is no list or empty.
Json listQuotes(JsonApiClient& client, std::string_view projectId);
// POST "/api/planning-imports/quote-load" {quoteId}: the answer's `quote`
// (null when missing; the take-over checks it).
Json loadQuote(JsonApiClient& client, std::string_view quoteId);
// POST "/api/planning-imports/report-apply" {report}: the answer's
// `receipt`; kReportNotConfirmed unless it is an object.
Json applyReport(JsonApiClient& client, const Json& envelope);

// The `projectId` in the source of the quote's payload, or "" when a step
// of that path is missing.
std::string quoteProjectId(const Json& envelope);

}  // namespace vantero
