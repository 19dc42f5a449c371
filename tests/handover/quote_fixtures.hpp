/*
 * Builds quote returns as JSON for tests, starting from a QuoteSample whose defaults already form
 * a complete quote. quoteEnvelope turns the sample into a payload, adds up the offer totals from
 * its lines and seals it with a digest, so a payload changed afterwards needs a new digest. The
 * planning reference goes into both the envelope and the export record, which keeps the two in
 * agreement. pricedProject chains these pieces with the real take-over and confirmation to give a
 * project with a current quote.
 */
#pragma once
// Quote returns for the take-over and report tests: cost lines by
// category with offer totals that match, in a valid envelope.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/price_status.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quote_costs.hpp"

namespace vantero::test {

// Net and gross are given separately and no tax rate is applied, so a test can choose any pair.
struct CostLine {
    const char* category;
    std::int64_t netCents;
    std::int64_t grossCents;
};

struct QuoteSample {
    std::vector<CostLine> lines = {{"pv", 1000000, 1190000}};
    bool storageIncluded = false;
    std::string projectId = "p-17";
    std::string returnId = "ret-1";
    std::string number = "A-2026-17";
    int revision = 2;
    std::string exportId = "exp-1";
};

inline Json quotePlanningReference(const QuoteSample& sample) {
    return Json::object({{"application", "Vantero"},
                         {"projectId", sample.projectId},
                         {"variantId", sample.projectId},
                         {"revisionId", "12"},
                         {"edition", "standard"},
                         {"exportId", sample.exportId}});
}

// Excluded lines count towards the offer totals too; leaving them out of the investment is up to
// the take-over. Line ids run from pos-0, so they stay unique when a category repeats.
inline Json quoteEnvelope(const QuoteSample& sample = {}) {
    Json costs = Json::array();
    std::int64_t net = 0;
    std::int64_t gross = 0;
    for (std::size_t i = 0; i < sample.lines.size(); ++i) {
        const CostLine& line = sample.lines[i];
        costs.push_back(Json::object({{"id", "pos-" + std::to_string(i)},
                                      {"label", std::string("Position ") + line.category},
                                      {"category", line.category},
                                      {"netCents", line.netCents},
                                      {"grossCents", line.grossCents}}));
        net += line.netCents;
        gross += line.grossCents;
    }
    Json payload = Json::object({
        {"id", sample.returnId},
        {"createdAt", "2026-03-10T09:00:00.000Z"},
        {"source", quotePlanningReference(sample)},
        {"offer", Json::object({{"id", "off-1"},
                                {"instanceId", "inst-1"},
                                {"companyName", "Solar Berg GmbH"},
                                {"customerId", "c-9"},
                                {"projectId", "qp-3"},
                                {"revision", sample.revision},
                                {"number", sample.number},
                                {"date", "2026-03-09"},
                                {"currency", "EUR"},
                                {"netCents", net},
                                {"grossCents", gross}})},
        {"costs", std::move(costs)},
        {"technicalIssues", Json::array()},
        {"storageIncluded", sample.storageIncluded},
        {"confirmed", true},
    });
    // Computed in its own statement because the payload is moved into the envelope next.
    std::string digest = payloadDigest(payload);
    return Json::object({{"format", kQuoteReturnKind}, {"version", 1}, {"payload", std::move(payload)},
                         {"sha256", std::move(digest)}});
}

// The sample with 150 cost lines and notes of 3-byte letters that fill the
// compact envelope up to its 512,000 bytes; written indented it is larger.
inline Json largestQuoteEnvelope(QuoteSample sample = {}) {
    // Replaces whatever lines the caller's sample had.
    sample.lines.assign(150, CostLine{"pv", 1000, 1190});
    Json envelope = quoteEnvelope(sample);
    Json& issues = envelope["payload"]["technicalIssues"];
    std::string note;
    // Each note is 3000 bytes; the 3 in the loop below stands for its two quotes and a comma. When
    // the loop stops, one more note is certain to pass the limit.
    for (int k = 0; k < 1000; ++k) note += "\u20ac";
    while (writeJson(envelope).size() + note.size() + 3 <= 512000) issues.push_back(note);
    // The notes made the first digest stale. The new one has the same length, so the envelope
    // stays within the limit.
    envelope["sha256"] = payloadDigest(envelope["payload"]);
    return envelope;
}

// The export record the sample's planning reference names.
inline Json quoteExportRecord(const QuoteSample& sample) {
    Json record = quotePlanningReference(sample);
    // The hash of a fixed word, so it does not follow the technical data of any project.
    record["technicalSha256"] = sha256Hex("technik");
    return record;
}

// project with the sample's export recorded and its quote taken over and
// confirmed (the storage counts as included, so no price is missing).
inline Json pricedProject(const Json& project, QuoteSample sample) {
    sample.storageIncluded = true;
    Json p = project;
    p["economics"]["opexFixed"] = 150;
    Json exported = Json::object({{"version", 1}, {"exports", Json::array({quoteExportRecord(sample)})},
                                  {"history", Json::array()}});
    // Replaces any quoteRoundtrip section the project had, and must come before the take-over,
    // which adds its active quote and history to this section.
    p["quoteRoundtrip"] = std::move(exported);
    p = applyQuoteCosts(p, sample.projectId, quoteEnvelope(sample), Json(0), "gross");
    // Comes last because later changes to the project can make the confirmed quote outdated.
    confirmPriceReview(p);
    return p;
}

}  // namespace vantero::test
