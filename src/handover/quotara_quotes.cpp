/*
 * Each request posts one JSON object through the client and unwraps a single field of the answer,
 * while quoteProjectId sends nothing and only reads which project a loaded quote names.
 */
#include "handover/quotara_quotes.hpp"

#include "handover/json_api_client.hpp"

namespace vantero {

Json listQuotes(JsonApiClient& client, std::string_view projectId) {
    Json answer = client.requestJson("/api/planning-imports/quote-list",
                                     Json::object({{"projectId", std::string(projectId)}}));
    Json quotes = jsonAt(answer, "quotes");
    // The type is tested first, so an answer without a list and an empty list end in the same
    // message.
    requireCondition(quotes.is_array() && !quotes.empty(), kNoQuotesReady);
    return quotes;
}

Json loadQuote(JsonApiClient& client, std::string_view quoteId) {
    Json answer =
        client.requestJson("/api/planning-imports/quote-load", Json::object({{"quoteId", std::string(quoteId)}}));
    return jsonAt(answer, "quote");
}

Json applyReport(JsonApiClient& client, const Json& envelope) {
    Json answer = client.requestJson("/api/planning-imports/report-apply", Json::object({{"report", envelope}}));
    Json receipt = jsonAt(answer, "receipt");
    requireCondition(receipt.is_object(), kReportNotConfirmed);
    return receipt;
}

std::string quoteProjectId(const Json& envelope) {
    // An id that is not a string also gives "", which then matches no real project id.
    const Json& id = jsonAt(jsonAt(jsonAt(envelope, "payload"), "source"), "projectId");
    return id.is_string() ? id.get<std::string>() : std::string();
}

}  // namespace vantero
