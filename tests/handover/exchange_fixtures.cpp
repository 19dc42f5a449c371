/*
 * Builds the valid payloads and envelopes that the exchange tests start from before they break
 * single values. The quote and report returns share one planning reference.
 */
#include "exchange_fixtures.hpp"

#include "handover/exchange_envelope.hpp"

namespace vantero::exchange_fixtures {

Json planningReference() {
    return Json::object({{"application", "Vantero"},
                         {"projectId", "p-17"},
                         {"variantId", "p-17"},
                         {"revisionId", "12"},
                         {"edition", "standard"},
                         {"exportId", "exp-1"}});
}

Json quotePayload() {
    // The amounts depend on each other: 1400000 + 100000 gives the 1500000 of the offer, so
    // changing one line alone makes the payload invalid.
    return parseJson(R"({
      "id": "ret-5", "createdAt": "2025-03-04T09:00:00.000Z", "source": )" + writeJson(planningReference()) + R"(,
      "offer": {"id": "off-1", "instanceId": "inst-1", "companyName": "Solar Berg GmbH", "customerId": "c-9",
                "projectId": "qp-3", "revision": 2, "number": "", "date": "2024-02-29", "currency": "EUR",
                "netCents": 1500000, "grossCents": 1500000},
      "costs": [
        {"id": "pv", "label": "PV-Anlage mit Montage", "category": "pv", "netCents": 1400000, "grossCents": 1400000},
        {"id": "gerüst", "label": "Gerüst", "category": "excluded", "netCents": 100000, "grossCents": 100000}],
      "technicalIssues": ["Zählerschrank prüfen"], "storageIncluded": false, "confirmed": true})");
}

Json envelope(const Json& payload, const char* kind) {
    // The digest is computed from whatever payload comes in, so a broken payload gets a matching
    // one too and fails by its own rules.
    return Json::object({{"format", kind}, {"version", 1}, {"payload", payload}, {"sha256", payloadDigest(payload)}});
}

}  // namespace vantero::exchange_fixtures
