/*
 * Builds the envelope that carries a finished customer report back for the active quote, and notes
 * its delivery in the project. The two steps are tied by the calculation fingerprint: the builder
 * puts it into the payload, and the recorder computes it again from the project and refuses when
 * they differ. Since the fingerprint ignores quoteRoundtrip, where deliveries are written,
 * recording one delivery does not block the next.
 */
#include "handover/report_return.hpp"

#include <cmath>

#include "document/base64.hpp"
#include "document/clock.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quote_costs.hpp"
#include "handover/quote_roundtrip.hpp"
#include "workspace/export_file_name.hpp"

namespace vantero {

// The installer has to stay out: the report preparation overwrites it in its frozen copy, and the
// digest of that copy must still equal the one of the live project.
std::string computeCalculationFingerprint(const Json& project) {
    if (!project.is_object()) return payloadDigest(project);
    return payloadDigest(
        objectWithout(project, {"quoteRoundtrip", "revisionInfo", "installer", "browserSettings", "browserCatalog"}));
}

Json buildReportReturnEnvelope(const Json& project, const std::string& pdfBytes, const std::string& createdAt) {
    const Json& active = jsonAt(readQuoteRoundtrip(project), "active");
    const Json& quote = jsonAt(active, "quote");
    const Json& quotePayload = jsonAt(quote, "payload");
    const Json& offer = jsonAt(quotePayload, "offer");
    const Json& basis = jsonAt(jsonAt(project, "economics"), "priceBasis");
    // What the report states as the one-time investment; Quotara wants at
    // least one cent.
    const double investment = std::max(1.0, std::round(sumOneTimeCosts(project) * 100.0));
    // A sum of 0 € becomes 1 cent, and 12345.67 € becomes 1234567. The cap of 1e15 is applied
    // before the cast, since converting a double beyond the integer range is undefined. A price
    // basis other than "net" is sent as "gross".
    Json payload = Json::object({
        {"quoteId", jsonAt(quotePayload, "id")},
        {"quoteSha256", jsonAt(quote, "sha256")},
        {"createdAt", createdAt},
        {"source", jsonAt(quotePayload, "source")},
        {"offerId", jsonAt(offer, "id")},
        {"offerRevision", jsonAt(offer, "revision")},
        {"instanceId", jsonAt(offer, "instanceId")},
        {"calculationSha256", computeCalculationFingerprint(project)},
        {"priceBasis", textIs(basis, "net") ? "net" : "gross"},
        {"investmentCents", static_cast<std::int64_t>(std::min(investment, 1e15))},
        {"additionalCents", jsonAt(active, "additionalCents")},
        {"pdf", Json::object({{"name", "Kundenbericht.pdf"},
                              {"size", static_cast<std::int64_t>(pdfBytes.size())},
                              {"sha256", sha256Hex(pdfBytes)},
                              {"base64", encodeBase64(pdfBytes)}})},
    });
    // Taken before the payload is moved into the envelope, as it could not be computed from the
    // moved-from value.
    std::string digest = payloadDigest(payload);
    Json envelope = Json::object(
        {{"format", kReportReturnKind}, {"version", 1}, {"payload", std::move(payload)}, {"sha256", std::move(digest)}});
    validateExchangeEnvelope(envelope, kReportReturnKind);
    return envelope;
}

// All checks come before the write at the end, so a refused envelope or receipt leaves the project
// as it was.
void recordReportDelivery(Json& project, const Json& envelope, const Json* receipt) {
    const Json& payload = validateExchangeEnvelope(envelope, kReportReturnKind);
    const Json& active = jsonAt(readQuoteRoundtrip(project), "active");
    // The fingerprint does not cover quoteRoundtrip, so a replaced active quote would go unnoticed
    // by the first comparison; the second one, on the quote's digest, catches it.
    requireCondition(textIs(jsonAt(payload, "calculationSha256"), computeCalculationFingerprint(project)) &&
                         jsonEquals(jsonAt(jsonAt(active, "quote"), "sha256"), jsonAt(payload, "quoteSha256")),
                     kReportPlanningChanged);
    const Json& reportSha = jsonAt(envelope, "sha256");
    if (receipt != nullptr) {
        bool matches = receipt->is_object();
        for (const char* key : {"quoteId", "offerId", "offerRevision"}) {
            matches = matches && jsonEquals(jsonAt(*receipt, key), jsonAt(payload, key));
        }
        requireCondition(matches && jsonEquals(jsonAt(*receipt, "reportSha256"), reportSha), kReportReceiptMismatch);
    }
    const char* mode = receipt != nullptr ? "direct" : "file";
    Json delivery = Json::object({{"quoteSha256", jsonAt(payload, "quoteSha256")},
                                  {"calculationSha256", jsonAt(payload, "calculationSha256")},
                                  {"reportSha256", reportSha},
                                  {"pdfSha256", jsonAt(jsonAt(payload, "pdf"), "sha256")},
                                  {"mode", mode},
                                  {"at", utcNowIso()}});
    if (receipt != nullptr) delivery["receiptId"] = jsonAt(*receipt, "id");

    // Copied because the source may be the shared default. The previous list refers into this
    // copy, so it is read out before the new list replaces it.
    Json section = readQuoteRoundtrip(project);
    const Json& previous = jsonAt(section, "deliveries");
    Json deliveries = Json::array();
    if (previous.is_array()) {
        for (const Json& entry : previous) {
            // The same report delivered twice as "file" keeps just the later entry, now at the
            // end; delivered as "file" and then "direct", it keeps both.
            if (jsonEquals(jsonAt(entry, "reportSha256"), reportSha) && textIs(jsonAt(entry, "mode"), mode)) continue;
            deliveries.push_back(entry);
        }
    }
    deliveries.push_back(std::move(delivery));
    // Drops from the front, where the oldest entries are: with 31 entries the first one goes.
    // Validation refuses a section with more than 30.
    if (deliveries.size() > kDeliveriesKept) deliveries.erase(deliveries.begin(), deliveries.end() - kDeliveriesKept);
    section["deliveries"] = std::move(deliveries);
    project["quoteRoundtrip"] = std::move(section);
}

std::string reportReturnFileName(const Json& project) {
    return exportFileName(project, "Vantero-Wirtschaftlichkeit", "vtreport.json");
}

}  // namespace vantero
